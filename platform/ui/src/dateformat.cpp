#include "ui/dateformat.h"

#include <QLocale>

namespace ui {

namespace {
QString pattern()
{
    return QString::fromUtf16(shortDatePattern);
}
} // namespace

QString formatShortDate(const QDate &date)
{
    // The C locale keeps the digits Western and the pattern literal.
    return date.isValid() ? QLocale::c().toString(date, pattern()) : QString();
}

QDate parseShortDate(const QString &text)
{
    return QLocale::c().toDate(text.trimmed(), pattern());
}

} // namespace ui
