/*
 * Hands out a window's spreadsheet component, found among its direct children by object name or
 * created as a child it owns.
 */
#include "xlscomponent.h"

using namespace Qt::StringLiterals;

namespace reportframe {

XlsComponent::XlsComponent(QObject *owner) : QObject(owner)
{
    setObjectName(u"XLS"_s);
}

XlsComponent &XlsComponent::of(QObject *window)
{
    if (auto *existing = window->findChild<XlsComponent *>(u"XLS"_s, Qt::FindDirectChildrenOnly))
        return *existing;
    return *new XlsComponent(window);
}

} // namespace reportframe
