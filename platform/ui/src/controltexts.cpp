/*
 * Passes a control's request for a text to one replaceable function, kept in a function-local
 * static; while that is empty, builtIn comes back unchanged.
 */
#include "ui/controltexts.h"

namespace ui {

namespace {

ControlTextSource &source()
{
    static ControlTextSource current;
    return current;
}

} // namespace

void setControlTextSource(ControlTextSource text)
{
    source() = std::move(text);
}

void clearControlTextSource()
{
    source() = nullptr;
}

QString controlText(const QString &identifier, const QString &builtIn)
{
    return source() ? source()(identifier, builtIn) : builtIn;
}

} // namespace ui
