#include "report/numberformat.h"
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <unordered_map>
#include <vector>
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

// The locale's separators, looked up again only when the locale changes.
struct Separators {
    QString group, point;
};
const Separators &separatorsOf(const QLocale &locale)
{
    thread_local QLocale last;
    thread_local Separators separators {last.groupSeparator(), last.decimalPoint()};
    if (!(locale == last)) {
        last = locale;
        separators = {locale.groupSeparator(), locale.decimalPoint()};
    }
    return separators;
}

QString applySection(const Section &s, double value, const QLocale &locale)
{
    std::string intPart, decPart;
    roundedDigits(value, s.maxDec, intPart, decPart);
    while (int(decPart.size()) > s.minDec && decPart.back() == '0')
        decPart.pop_back();
    while (int(intPart.size()) < s.minInt)
        intPart.insert(intPart.begin(), '0');

    const Separators &separators = separatorsOf(locale);
    QString out;
    out.reserve(s.prefix.size() + qsizetype(intPart.size() + decPart.size()) * 2 + s.suffix.size() + 2);
    out += s.prefix;
    const int n = int(intPart.size());
    for (int i = 0; i < n; ++i) {
        if (s.grouping && i > 0 && (n - i) % 3 == 0)
            out += separators.group;
        out += QLatin1Char(intPart[i]);
    }
    if (!decPart.empty()) {
        out += separators.point;
        out += QLatin1StringView(decPart.data(), qsizetype(decPart.size()));
    }
    out += s.suffix;
    return out;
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

// A mask's sections, parsed once: reports format the same few masks millions of times.
struct Mask {
    Section positive, negative, zero;
    bool hasNegative = false, hasZero = false;
};
constexpr std::size_t maxCachedMasks = 1024;

const Mask &parsedMask(const QString &mask)
{
    // Layout elements pass their own copy of a mask on every row: the same
    // characters at the same address. The copies kept here hold the
    // characters alive, so an address cannot come back with other text.
    thread_local std::vector<std::pair<QString, const Mask *>> recent;
    for (const auto &[text, parsed] : recent)
        if (text.constData() == mask.constData() && text.size() == mask.size())
            return *parsed;
    struct Hash {
        std::size_t operator()(const QString &s) const { return qHash(s); }
    };
    thread_local std::unordered_map<QString, Mask, Hash> masks;   // nodes stay where they are
    auto it = masks.find(mask);
    if (it == masks.end()) {
        // A report has a few dozen masks; a caller with ever new ones (masks
        // typed by users, a fuzzer) must not grow the cache without end. It
        // starts over, with the recent entries that point into it.
        if (masks.size() >= maxCachedMasks) {
            recent.clear();
            masks.clear();
        }
        const QStringList parts = splitSections(mask);
        Mask m;
        m.positive = parseSection(parts.value(0));
        m.hasNegative = parts.size() > 1 && !parts[1].isEmpty();
        if (m.hasNegative)
            m.negative = parseSection(parts[1]);
        m.hasZero = parts.size() > 2 && !parts[2].isEmpty();
        if (m.hasZero)
            m.zero = parseSection(parts[2]);
        it = masks.emplace(mask, std::move(m)).first;
    }
    if (recent.size() == 32)
        recent.erase(recent.begin());
    recent.emplace_back(mask, &it->second);
    return it->second;
}

} // namespace

QString formatNumber(double value, const QString &mask, const QLocale &locale)
{
    if (!std::isfinite(value))
        return {};
    if (mask.isEmpty())
        return locale.toString(value, 'g', 15);
    const Mask &m = parsedMask(mask);
    if (!m.positive.hasDigits)
        return m.positive.prefix;
    if (m.hasZero && isZeroAt(value, m.positive.maxDec))
        return applySection(m.zero, 0, locale);
    if (value < 0 && !isZeroAt(value, m.positive.maxDec)) {
        if (m.hasNegative)
            return applySection(m.negative, value, locale);
        return u'-' + applySection(m.positive, value, locale);
    }
    return applySection(m.positive, value, locale);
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
