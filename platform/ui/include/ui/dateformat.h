#pragma once
#include <QDate>
#include <QString>

namespace ui {

// The library's short date format, "dd/mm/yyyy", whatever the system locale.
inline constexpr char16_t shortDatePattern[] = u"dd/MM/yyyy";

QString formatShortDate(const QDate &date);
// An invalid QDate when the text is not a date in that format.
QDate parseShortDate(const QString &text);

} // namespace ui
