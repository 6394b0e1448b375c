/*
 * Shows the wait cursor for the object's lifetime; Qt stacks override cursors, so instances may
 * nest.
 */
#include "lookup/busycursor.h"
#include <QApplication>
#include <QCursor>

namespace lookup {

BusyCursor::BusyCursor()
{
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

BusyCursor::~BusyCursor()
{
    QApplication::restoreOverrideCursor();
}

} // namespace lookup
