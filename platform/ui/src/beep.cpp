/*
 * Counts each beep before sounding it, so beepCount() includes the latest.
 */
#include "ui/beep.h"

#include <QApplication>

namespace ui {

namespace {
int s_beeps = 0;
}

void beep()
{
    ++s_beeps;
    QApplication::beep();
}

int beepCount()
{
    return s_beeps;
}

} // namespace ui
