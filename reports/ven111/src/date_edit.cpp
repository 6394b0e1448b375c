/*
 * A line edit whose mask takes digits in fixed date positions and whose text is converted to and
 * from QDate.
 */
#include "ven111/date_edit.h"

#include "ui/dateformat.h"

namespace ven111 {

DateEdit::DateEdit(QWidget *parent)
    : QLineEdit(parent)
{
    setInputMask(QStringLiteral("99/99/9999;_"));
}

QDate DateEdit::date() const
{
    return ui::parseShortDate(text());
}

void DateEdit::setDate(const QDate &date)
{
    setText(ui::formatShortDate(date));
}

void DateEdit::clearDate()
{
    clear();
}

} // namespace ven111
