/*
 * Paints rows whose flag column shows anything but "1" in red and the others in black; selected
 * cells are white on one fixed background.
 */
#include "lookup/activerowdelegate.h"
#include <QPalette>

using namespace Qt::StringLiterals;

namespace lookup {

const QColor ActiveRowDelegate::selectedBackground(10, 36, 106);

bool ActiveRowDelegate::isInactiveRow(const QModelIndex &index) const
{
    // A negative column means no flag is in use, so no row counts as inactive.
    if (m_activeColumn < 0)
        return false;
    const QModelIndex flag = index.siblingAtColumn(m_activeColumn);
    // An empty text or a column outside the model also counts as inactive.
    return flag.data(Qt::DisplayRole).toString() != u"1";
}

void ActiveRowDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    const QColor text = isInactiveRow(index) ? QColor(Qt::red) : QColor(Qt::black);
    // All three groups are set so the colours stay when the window loses focus.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        option->palette.setColor(group, QPalette::Highlight, selectedBackground);
        option->palette.setColor(group, QPalette::HighlightedText, Qt::white);
        option->palette.setColor(group, QPalette::Text, text);
    }
}

} // namespace lookup
