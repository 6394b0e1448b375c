#include "soap/decimal.h"

#include <QLocale>

#include <cmath>

namespace soap {

std::optional<Decimal> Decimal::fromString(QStringView text)
{
    text = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';
    QString integer, fraction;
    bool point = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'.' && !point)
            point = true;
        else if (c >= u'0' && c <= u'9')
            (point ? fraction : integer).append(c);
        else
            return std::nullopt;
    }
    if (integer.isEmpty() && fraction.isEmpty())
        return std::nullopt;
    qsizetype lead = 0;
    while (lead < integer.size() - 1 && integer[lead] == u'0')
        ++lead;
    integer = integer.mid(lead);
    if (integer.isEmpty())
        integer = QStringLiteral("0");
    while (!fraction.isEmpty() && fraction.back() == u'0')
        fraction.chop(1);
    QString canonical = integer;
    if (!fraction.isEmpty())
        canonical += u'.' + fraction;
    if (negative && canonical != u"0")
        canonical.prepend(u'-');
    return Decimal(canonical);
}

std::optional<Decimal> Decimal::fromDouble(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    // Shortest round-trip form, without an exponent.
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    return fromString(text);
}

} // namespace soap
