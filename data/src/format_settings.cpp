/*
 * Turns dates and numbers into text and back by the library's rules. A single shared object holds
 * the decimal separator, which both directions use, so text written by formatNumber can be read by
 * parseNumber. Dates and integers do not depend on that separator, so their functions are static.
 */
#include "data/format_settings.h"

#include <ui/dateformat.h>

#include <QLocale>
#include <QTime>
#include <charconv>
#include <cmath>

using namespace Qt::StringLiterals;

namespace data {

namespace {

// to_chars finds the shortest text for the type it is given. The float 0.1 gives "0.1", while
// widened to double first it would give "0.10000000149011612".
template <typename T>
QString shortest(T value, QChar separator)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    QString text = QString::fromLatin1(buffer, int(result.ptr - buffer));
    text.replace(u'.', separator);
    return text;
}

} // namespace

FormatSettings &FormatSettings::library()
{
    // Built on first use, when the system separator is read once; a later change needs
    // setDecimalSeparator.
    static FormatSettings settings;
    return settings;
}

FormatSettings::FormatSettings()
    : m_decimalSeparator(QLocale::system().decimalPoint().front())
{
}

QString FormatSettings::formatDate(const QDate &date)
{
    return ui::formatShortDate(date);
}

QString FormatSettings::formatDateTime(const QDateTime &value)
{
    QString text = formatDate(value.date());
    // Midnight counts as having no time of day, so such a value gives the date alone.
    if (value.time() != QTime(0, 0))
        text += u' ' + value.time().toString(u"hh:mm:ss"_s);
    return text;
}

QString FormatSettings::formatNumber(double value) const
{
    return shortest(value, m_decimalSeparator);
}

QString FormatSettings::formatNumber(float value) const
{
    return shortest(value, m_decimalSeparator);
}

std::optional<double> FormatSettings::parseNumber(const QString &text) const
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    if (m_decimalSeparator != u'.') {
        // With another separator in force, a point is refused, so "1.234" is not silently taken as
        // 1.234.
        if (t.contains(u'.'))
            return std::nullopt;
        t.replace(m_decimalSeparator, u'.');
    }
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = c.toDouble(t, &ok);
    // The parser accepts words such as "inf" and "nan", which are turned away here.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<int> FormatSettings::parseInteger(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

} // namespace data
