#pragma once
#include <QStyledItemDelegate>

namespace lookup {

// Paints a selected row white on dark blue, and, while the active filter is
// in use, the text of inactive rows (active flag not shown as "1") in red.
class ActiveRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static const QColor selectedBackground;   // (10, 36, 106)

    using QStyledItemDelegate::QStyledItemDelegate;
    // -1: no active filter, every row is painted as active.
    void setActiveColumn(int column) { m_activeColumn = column; }
    bool isInactiveRow(const QModelIndex &index) const;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    int m_activeColumn = -1;
};

} // namespace lookup
