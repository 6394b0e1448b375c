#include "report/numberformat.h"
#include <QDate>
#include <QDateTime>
#include <charconv>
#include <cmath>

namespace report {
namespace {

struct Section {
    QString prefix, suffix;
    int minInt = 0;         // '0's before the point
    int minDec = 0;         // '0's after the point
    int maxDec = 0;         // '0's and '#'s after the point
    bool grouping = false;
    bool hasDigits = false;
};

// Splits at ';' outside quotes.
QStringList splitSections(const QString &mask)
{
    QStringList parts;
    QString current;
    QChar quote;
    for (QChar c : mask) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            current += c;
        } else if (c == u'"' || c == u'\'') {
            quote = c;
            current += c;
        } else if (c == u';') {
            parts << current;
            current.clear();
        } else {
            current += c;
        }
    }
    parts << current;
    return parts;
}

Section parseSection(const QString &text)
{
    Section s;
    bool inDecimals = false;
    bool afterDigits = false;
    QChar quote;
    for (QChar c : text) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                (afterDigits ? s.suffix : s.prefix) += c;
            continue;
        }
        if (c == u'"' || c == u'\'') {
            quote = c;
        } else if ((c == u'0' || c == u'#') && !afterDigits) {
            s.hasDigits = true;
            if (inDecimals) {
                ++s.maxDec;
                if (c == u'0')
                    s.minDec = s.maxDec;
            } else if (c == u'0') {
                ++s.minInt;
            }
        } else if (c == u',' && s.hasDigits && !inDecimals && !afterDigits) {
            s.grouping = true;
        } else if (c == u'.' && !inDecimals && !afterDigits) {
            inDecimals = true;
            s.hasDigits = true;
        } else {
            if (s.hasDigits)
                afterDigits = true;
            (afterDigits ? s.suffix : s.prefix) += c;
        }
    }
    return s;
}

// The shortest decimal digits that read back as |value| (at most 17) and
// where the point goes: 1e63 is "1" and 64 integer digits, not the binary
// value's noise; 0.125 is "125" with no integer digit.
void shortestDecimal(double value, std::string &intPart, std::string &fracPart)
{
    char buffer[32];   // "d.dddddddddddddddde-308": 24 characters at most
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific);
    const std::string text(buffer, result.ptr);
    const auto e = text.find('e');
    std::string digits = text.substr(0, e);
    std::erase(digits, '.');
    const int intDigits = std::stoi(text.substr(e + 1)) + 1;   // digits before the point
    if (intDigits <= 0) {
        intPart.clear();
        fracPart = std::string(size_t(-intDigits), '0') + digits;
    } else if (intDigits >= int(digits.size())) {
        intPart = digits + std::string(size_t(intDigits) - digits.size(), '0');
        fracPart.clear();
    } else {
        intPart = digits.substr(0, size_t(intDigits));
        fracPart = digits.substr(size_t(intDigits));
    }
}

// Decimal digits of |value| rounded half away from zero to `decimals`, from the
// shortest text that reads back as the value (so 0.125 rounds up, as written).
void roundedDigits(double value, int decimals, std::string &intPart, std::string &decPart)
{
    std::string frac;
    shortestDecimal(value, intPart, frac);
    const bool roundUp = int(frac.size()) > decimals && frac[decimals] >= '5';
    frac.resize(decimals, '0');
    std::string digits = intPart + frac;
    if (roundUp) {
        int i = int(digits.size()) - 1;
        for (; i >= 0; --i) {
            if (digits[i] == '9') {
                digits[i] = '0';
            } else {
                ++digits[i];
                break;
            }
        }
        if (i < 0)
            digits.insert(digits.begin(), '1');
    }
    intPart = digits.substr(0, digits.size() - decimals);
    decPart = digits.substr(digits.size() - decimals);
    const auto firstNonZero = intPart.find_first_not_of('0');
    intPart = firstNonZero == std::string::npos ? std::string() : intPart.substr(firstNonZero);
}

QString applySection(const Section &s, double value, const QLocale &locale)
{
    std::string intPart, decPart;
    roundedDigits(value, s.maxDec, intPart, decPart);
    while (int(decPart.size()) > s.minDec && decPart.back() == '0')
        decPart.pop_back();
    while (int(intPart.size()) < s.minInt)
        intPart.insert(intPart.begin(), '0');

    QString integer;
    const QString group = locale.groupSeparator();
    const int n = int(intPart.size());
    for (int i = 0; i < n; ++i) {
        if (s.grouping && i > 0 && (n - i) % 3 == 0)
            integer += group;
        integer += QLatin1Char(intPart[i]);
    }
    QString out = s.prefix + integer;
    if (!decPart.empty())
        out += locale.decimalPoint() + QString::fromLatin1(decPart.data(), qsizetype(decPart.size()));
    return out + s.suffix;
}

bool isZeroAt(double value, int decimals)
{
    std::string i, d;
    roundedDigits(value, decimals, i, d);
    return i.empty() && d.find_first_not_of('0') == std::string::npos;
}

// A number mask says nothing about a date: the date prints in its default form.
bool isNumberMask(const QString &format)
{
    return format.isEmpty() || format.contains(u'#') || format.contains(u'0');
}

} // namespace

QString formatNumber(double value, const QString &mask, const QLocale &locale)
{
    if (!std::isfinite(value))
        return {};
    if (mask.isEmpty())
        return locale.toString(value, 'g', 15);
    const QStringList parts = splitSections(mask);
    const Section positive = parseSection(parts.value(0));
    if (!positive.hasDigits)
        return positive.prefix;
    if (parts.size() > 2 && !parts[2].isEmpty() && isZeroAt(value, positive.maxDec))
        return applySection(parseSection(parts[2]), 0, locale);
    if (value < 0 && !isZeroAt(value, positive.maxDec)) {
        if (parts.size() > 1 && !parts[1].isEmpty())
            return applySection(parseSection(parts[1]), value, locale);
        return u'-' + applySection(positive, value, locale);
    }
    return applySection(positive, value, locale);
}

QString formatValue(const QVariant &value, const QString &format, const QLocale &locale)
{
    if (value.isNull() || !value.isValid())
        return {};
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return formatNumber(value.toDouble(), format, locale);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::Short:
        if (format.isEmpty())
            return locale.toString(value.toLongLong());
        return formatNumber(value.toDouble(), format, locale);
    case QMetaType::QDate:
        return locale.toString(value.toDate(), isNumberMask(format) ? QStringLiteral("dd/MM/yyyy") : format);
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        if (!isNumberMask(format))
            return locale.toString(dt, format);
        return locale.toString(dt, dt.time() == QTime(0, 0) ? QStringLiteral("dd/MM/yyyy")
                                                             : QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    }
    case QMetaType::QByteArray:
        return {};   // pictures and raw bytes have no text
    default:
        return value.toString();
    }
}

} // namespace report
