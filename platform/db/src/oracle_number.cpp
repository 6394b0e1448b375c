/*
 * Turns numbers into text and text into numbers by Oracle's rules, with exact decimal digits in
 * the middle. Both text conversions start from the digits of the magnitude and add the sign last,
 * so rounding and padding work on plain characters. Formatting with a model first tries a shortcut
 * for whole numbers; when that declines, the general path rounds the digits, checks the width and
 * lays them over the model. Bad models and bad numbers leave as db::Error with Oracle's code.
 */
#include "oracle_number.h"
#include "db/error.h"
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace db::oracle {

namespace {

// A double keeps 15 decimal digits reliably; more would show 0.1 + 0.2 as 0.30000000000000004.
constexpr int kSignificantDigits = 15;

// Plain decimal digits of |value| with 15 significant digits (binary noise gone).
QString plainDigits(double magnitude)
{
    // Zero must leave here, because its logarithm is minus infinity and has no int value.
    if (magnitude == 0)
        return u"0"_s;
    if (magnitude < 1e15 && magnitude == std::trunc(magnitude))
        return QString::number(qint64(magnitude));
    // 123.456 has 3 integer digits, so it gets 12 decimals; 0.00123 gives -2 and gets 17, since
    // leading zeros are not significant. From 1e15 up the clamp leaves no decimals.
    const int intDigits = int(std::floor(std::log10(magnitude))) + 1;
    const int decimals = std::clamp(kSignificantDigits - intDigits, 0, 40);
    return QString::number(magnitude, 'f', decimals);
}

QString stripTrailingZeros(QString s)
{
    // Without a point the zeros carry value: "100" must not become "1".
    if (!s.contains(u'.'))
        return s;
    while (s.endsWith(u'0'))
        s.chop(1);
    if (s.endsWith(u'.'))
        s.chop(1);
    return s;
}

// Rounds the decimal text "123.456" to `decimals` places, half away from zero.
void roundDecimal(QString &intPart, QString &fracPart, int decimals)
{
    if (fracPart.size() <= decimals) {
        fracPart = fracPart.leftJustified(decimals, u'0');
        return;
    }
    // The first dropped digit alone decides. As the text is already decimal, 1.005 to two places
    // gives 1.01 even though its binary value lies slightly below.
    const bool up = fracPart[decimals] >= u'5';
    QString digits = intPart + fracPart.left(decimals);
    if (up) {
        int i = int(digits.size()) - 1;
        for (; i >= 0; --i) {
            if (digits[i] == u'9') {
                digits[i] = u'0';
            } else {
                digits[i] = QChar(digits[i].unicode() + 1);
                break;
            }
        }
        // The carry ran past the first digit: 9.99 to one place goes from "99" to "00" to "100".
        // The split below counts from the right, so the extra digit lands in the integer part,
        // giving 10 and 0.
        if (i < 0)
            digits.prepend(u'1');
    }
    intPart = digits.left(digits.size() - decimals);
    fracPart = digits.right(decimals);
}

[[noreturn]] void badFormat()
{
    throw Error(u"ORA-01481: invalid number format model"_s, 1481);
}

} // namespace

QString numberText(qint64 value) { return QString::number(value); }

QString numberText(double value)
{
    if (std::isnan(value) || std::isinf(value))
        return value < 0 ? u"-~"_s : u"~"_s;   // Oracle's text for infinities
    QString s = stripTrailingZeros(plainDigits(std::fabs(value)));
    // A value too small for the printed decimals also ends here, so it never shows as "-0".
    if (s == u"0")
        return s;
    if (s.startsWith(u"0."))
        s.remove(0, 1);
    return value < 0 ? u'-' + s : s;
}

// The common case of whole numbers with digit-only formats ('09', 'FM00000'),
// without the general path's allocations: it sorts large lookups.
std::optional<QString> formatWholeNumber(double value, QStringView fmt, bool fillMode)
{
    // NaN fails the first test and infinities the second; an empty model is left to the general
    // path, which raises the error.
    if (value != std::trunc(value) || std::fabs(value) >= 1e15 || fmt.isEmpty())
        return std::nullopt;
    for (QChar c : fmt)
        if (c != u'0' && c != u'9')
            return std::nullopt;
    char digits[24];
    const qint64 magnitude = qint64(std::fabs(value));
    // Zero counts as having no digits, so the loop below treats its positions as padding.
    const int length = magnitude == 0 ? 0 : std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(magnitude));
    const qsizetype positions = fmt.size();
    if (length > positions)
        return QString(positions + 1, u'#');
    const qsizetype firstZero = fmt.indexOf(u'0');
    QString out(positions + 1, u' ');
    qsizetype firstPrinted = positions + 1;
    // Index d runs out before i when the number is shorter than the model: 7 in "0999" gives "
    // 0007", and -5 in "999" gives "  -5".
    for (qsizetype i = positions - 1, d = length - 1; i >= 0; --i, --d) {
        QChar c = u' ';
        if (d >= 0)
            c = QLatin1Char(digits[d]);
        else if (firstZero >= 0 && i >= firstZero)
            c = u'0';
        else if (length == 0 && i == positions - 1)
            c = u'0';   // zero still shows its units digit
        out[i + 1] = c;
        if (c != u' ')
            firstPrinted = i + 1;
    }
    // Column 0 is reserved for the sign, so there is a blank before the first digit even when the
    // number fills the model.
    if (value < 0)
        out[firstPrinted - 1] = u'-';
    if (fillMode)
        return out.mid(value < 0 ? firstPrinted - 1 : firstPrinted);
    return out;
}

QString formatNumber(double value, const QString &format)
{
    {
        const bool fm = format.startsWith(u"FM", Qt::CaseInsensitive);
        if (auto fast = formatWholeNumber(value, QStringView(format).mid(fm ? 2 : 0), fm))
            return *fast;
    }
    QString fmt = format;
    if (!std::isfinite(value)) {   // Oracle: an infinity never fits a format
        // The nested call passes a finite value, so it goes no deeper; its text is dropped and
        // only its exception matters.
        formatNumber(0, format);   // the format is still checked
        return QString(fmt.size() - (fmt.startsWith(u"FM", Qt::CaseInsensitive) ? 2 : 0) + 1, u'#');
    }
    const bool fillMode = fmt.startsWith(u"FM", Qt::CaseInsensitive);
    if (fillMode)
        fmt = fmt.mid(2);
    QString intFmt = fmt, fracFmt;
    // Only the first point splits the model; a second one falls into the fraction part and is
    // rejected there.
    qsizetype point = -1;
    for (qsizetype i = 0; i < fmt.size() && point < 0; ++i)
        if (fmt[i] == u'.' || fmt[i] == u'D' || fmt[i] == u'd')
            point = i;
    if (point >= 0) {
        intFmt = fmt.left(point);
        fracFmt = fmt.mid(point + 1);
    }
    auto only = [](const QString &part, QStringView allowed) {
        return std::all_of(part.begin(), part.end(), [&](QChar c) { return allowed.contains(c); });
    };
    if (fmt.isEmpty() || !only(intFmt, u"90,Gg") || !only(fracFmt, u"90"))
        badFormat();
    const QChar decimalChar = u'.';   // D and . alike: American numeric characters
    const int fracPositions = int(fracFmt.size());
    const int intPositions = int(intFmt.count(u'9') + intFmt.count(u'0'));

    QString digits = plainDigits(std::fabs(value));
    QString intPart = digits.section(u'.', 0, 0);
    QString fracPart = digits.section(u'.', 1);
    // Rounding comes before the width test because it can add a digit: 9.99 in "9.9" becomes 10.0
    // and prints "####".
    roundDecimal(intPart, fracPart, fracPositions);
    while (intPart.startsWith(u'0'))
        intPart.remove(0, 1);
    // A negative value that rounds to zero loses its sign: -0.001 in "9.99" gives "  .00".
    const bool negative = value < 0 && (!intPart.isEmpty() || fracPart.count(u'0') != fracPart.size());
    if (intPart.size() > intPositions)
        return QString(fmt.size() + 1, u'#');

    // Integer part, right to left; a '0' forces zeros from its position rightwards.
    const qsizetype firstZero = intFmt.indexOf(u'0');
    QString intOut;
    int digitIndex = int(intPart.size()) - 1;
    bool printedLeft = false;
    QList<QChar> chars(intFmt.size());
    for (qsizetype i = intFmt.size() - 1; i >= 0; --i) {
        const QChar f = intFmt[i];
        if (f == u'9' || f == u'0') {
            if (digitIndex >= 0)
                chars[i] = intPart[digitIndex--];
            else if (firstZero >= 0 && i >= firstZero)
                chars[i] = u'0';
            else
                chars[i] = u' ';
        }
    }
    // A zero integer part with no fraction still shows its units digit.
    if (intPart.isEmpty() && fracPositions == 0 && firstZero < 0) {
        for (qsizetype i = intFmt.size() - 1; i >= 0; --i) {
            if (intFmt[i] == u'9') {
                chars[i] = u'0';
                break;
            }
        }
    }
    // This pass runs left to right because a separator prints only after a digit: 12 gives blanks
    // for the comma in "9,999" but "0,012" in "0,000".
    for (qsizetype i = 0; i < intFmt.size(); ++i) {
        const QChar f = intFmt[i];
        if (f == u',' || f == u'G' || f == u'g')
            chars[i] = printedLeft ? u',' : u' ';
        else
            printedLeft = printedLeft || chars[i] != u' ';
    }
    for (const QChar c : chars)
        intOut += c;

    QString fracOut = fracPart;
    if (fillMode) {
        // FM drops padding blanks and the trailing zeros of '9' positions.
        qsizetype keep = fracOut.size();
        // 1.5 gives "1.5" in "FM9.99" but "1.50" in "FM9.90"; 5 in "FM9.99" keeps its point, as
        // "5.".
        while (keep > 0 && fracFmt[keep - 1] == u'9' && fracOut[keep - 1] == u'0')
            --keep;
        fracOut.truncate(keep);
    }
    QString body = intOut + (point >= 0 ? QString(decimalChar) + fracOut : QString());
    if (fillMode) {
        body = body.trimmed();
        return negative ? u'-' + body : body;
    }
    QString out = u' ' + body;
    if (negative) {
        qsizetype k = 0;
        while (k < out.size() && out[k] == u' ')
            ++k;
        // The blank put in front of the body guarantees that k is at least 1.
        out[k - 1] = u'-';
    }
    return out;
}

std::optional<Number> parseNumber(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    static const QRegularExpression decimal(u"^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"_s);
    const bool integer = std::all_of(t.begin() + ((t[0] == u'+' || t[0] == u'-') ? 1 : 0), t.end(),
                                     [](QChar c) { return c >= u'0' && c <= u'9'; });
    // The size test excludes a lone sign, for which the digit check holds trivially.
    if (integer && t.size() > ((t[0] == u'+' || t[0] == u'-') ? 1 : 0)) {
        bool ok = false;
        const qint64 v = t.toLongLong(&ok);
        // Whole numbers beyond 64 bits fall through and become doubles.
        if (ok)
            return Number{v};
    }
    if (decimal.match(t).hasMatch()) {
        bool ok = false;
        const double v = t.toDouble(&ok);
        // An exponent out of range, as in "1e999", clears ok and ends in the same error as bad
        // text.
        if (ok)
            return Number{v};
    }
    throw Error(u"ORA-01722: invalid number"_s, 1722);
}

} // namespace db::oracle
