#pragma once
#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QWidget>

namespace testsupport {

// The texts of a window that its controls' fonts do not let it show whole:
// labels and buttons narrower (or, for several lines, lower) than their
// text needs, drop-down lists with an item wider than their text area. One
// entry per clipped text: "object name: text (needs N px, has M)". Only the
// controls the window shows are looked at. Header-only: the tests that use it
// link Qt Widgets themselves.
inline QStringList clippedTexts(QWidget *window)
{
    QStringList clipped;
    const auto report = [&clipped](const QWidget *control, const QString &text, int needs, int has) {
        clipped << QStringLiteral("%1: \"%2\" (needs %3 px, has %4)")
                       .arg(control->objectName(), text)
                       .arg(needs)
                       .arg(has);
    };
    for (QWidget *control : window->findChildren<QWidget *>()) {
        if (!control->isVisibleTo(window))
            continue;
        if (auto *label = qobject_cast<QLabel *>(control)) {
            if (label->text().isEmpty() || label->wordWrap())
                continue;
            const QSize needs = label->sizeHint();
            if (needs.width() > label->width())
                report(label, label->text(), needs.width(), label->width());
            else if (needs.height() > label->height())
                report(label, label->text(), needs.height(), label->height());
        } else if (auto *button = qobject_cast<QAbstractButton *>(control)) {
            if (button->text().isEmpty())
                continue;
            const int needs = button->sizeHint().width();
            if (needs > button->width())
                report(button, button->text(), needs, button->width());
        } else if (auto *combo = qobject_cast<QComboBox *>(control)) {
            QStyleOptionComboBox option;
            option.initFrom(combo);
            option.editable = combo->isEditable();
            option.frame = combo->hasFrame();
            option.subControls = QStyle::SC_All;
            const int has = combo->style()
                                ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo)
                                .width();
            for (int i = 0; i < combo->count(); ++i) {
                // The label is drawn a pixel in from each side of the text area.
                const int needs = combo->fontMetrics().horizontalAdvance(combo->itemText(i)) + 2;
                if (needs > has)
                    report(combo, combo->itemText(i), needs, has);
            }
        }
    }
    return clipped;
}

} // namespace testsupport
