#include "soap/decimal.h"

#include <QLocale>

#include <cmath>

namespace soap {

// One pass over the literal and one allocation: records carry many
// decimals, and most arrive already in canonical form.
std::optional<Decimal> Decimal::fromString(QStringView text)
{
    text = text.trimmed();
    qsizetype begin = 0;
    bool negative = false;
    if (begin < text.size() && (text[begin] == u'+' || text[begin] == u'-'))
        negative = text[begin++] == u'-';
    qsizetype point = -1;
    for (qsizetype i = begin; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'.' && point < 0)
            point = i;
        else if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    qsizetype integerEnd = point < 0 ? text.size() : point;
    qsizetype fractionBegin = point < 0 ? text.size() : point + 1;
    qsizetype fractionEnd = text.size();
    if (integerEnd == begin && fractionEnd == fractionBegin)
        return std::nullopt;  // no digit at all
    while (begin < integerEnd - 1 && text[begin] == u'0')
        ++begin;  // leading zeros, keeping one digit
    while (fractionEnd > fractionBegin && text[fractionEnd - 1] == u'0')
        --fractionEnd;  // trailing zeros
    const QStringView integer = begin == integerEnd ? QStringView(u"0") : text.sliced(begin, integerEnd - begin);
    const QStringView fraction = text.sliced(fractionBegin, fractionEnd - fractionBegin);
    const bool zero = integer == u"0" && fraction.isEmpty();
    QString canonical;
    canonical.reserve(1 + integer.size() + 1 + fraction.size());
    if (negative && !zero)
        canonical.append(u'-');
    canonical.append(integer);
    if (!fraction.isEmpty())
        canonical.append(u'.').append(fraction);
    return Decimal(std::move(canonical));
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
