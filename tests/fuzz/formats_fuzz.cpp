// The number and date formats: the report's display masks and the Oracle
// TO_CHAR formats of the database layer, with an oracle on their output: it
// holds only digits, separators, the sign, '#' and the mask's own characters
// (letters only where the mask asks for a month, day or AM/PM name).
//
// Input: 8 bytes of a double, 8 bytes of a date-time, then the mask as UTF-8.
#include "db/error.h"
#include "oracle_date.h"
#include "oracle_number.h"
#include "report/numberformat.h"

#include <QDateTime>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

const QLocale kBrazil(QLocale::Portuguese, QLocale::Brazil);

[[noreturn]] void fail(const char *what, const QString &mask, const QString &out)
{
    std::fprintf(stderr, "%s: mask \"%s\" gave \"%s\"\n", what, qPrintable(mask), qPrintable(out));
    std::abort();
}

// Every character is a digit, one of `extra`, or a character of the mask.
void expectOnly(const char *what, const QString &out, const QString &mask, QStringView extra, bool letters = false)
{
    for (const QChar c : out) {
        if (!(c.isDigit() || extra.contains(c) || mask.contains(c) || (letters && c.isLetter())))
            fail(what, mask, out);
    }
}

bool mentions(const QString &mask, std::initializer_list<const char16_t *> elements)
{
    for (const char16_t *e : elements)
        if (mask.contains(QStringView(e), Qt::CaseInsensitive))
            return true;
    return false;
}

QDateTime dateFrom(qint64 raw)
{
    const quint64 bits = quint64(raw);
    const qint64 day = 1721426 + qint64(bits % 3652059);    // 0001-01-01 .. 9999-12-31
    const int msec = int((bits >> 32) % 86400000);
    return QDateTime(QDate::fromJulianDay(day), QTime::fromMSecsSinceStartOfDay(msec));
}

void reportNumber(double value, const QString &mask)
{
    const QString out = report::formatNumber(value, mask, kBrazil);
    if (mask.isEmpty())
        return;   // plain locale text, exponent included
    expectOnly("report number", out, mask, u".,-");
}

void reportDate(const QDateTime &date, const QString &mask)
{
    const QString out = report::formatValue(date, mask, kBrazil);
    const bool numberMask = mask.isEmpty() || mask.contains(u'#') || mask.contains(u'0');
    if (numberMask) {   // the default date text
        expectOnly("report date", out, {}, u"/: ");
        return;
    }
    const bool names = mentions(mask, {u"MMM", u"ddd", u"a", u"t"});
    expectOnly("report date", out, mask, u".:+- ", names);
}

void oracleNumber(double value, const QString &mask)
{
    QString out;
    try {
        out = db::oracle::formatNumber(value, mask);
    } catch (const db::Error &e) {
        if (e.oraCode() != 1481)
            fail("TO_CHAR number error", mask, e.message());
        return;
    }
    expectOnly("TO_CHAR number", out, {}, u" -.,#");
    // TO_CHAR(n) reads back as n to 15 significant digits.
    const double magnitude = std::fabs(value);
    if (magnitude >= 1e-15 && magnitude <= 1e15) {
        const QString text = db::oracle::numberText(value);
        const auto back = db::oracle::parseNumber(text);
        const double read = back ? (std::holds_alternative<qint64>(*back) ? double(std::get<qint64>(*back))
                                                                            : std::get<double>(*back))
                                 : 0;
        if (std::fabs(read - value) > magnitude * 1e-14)
            fail("TO_CHAR(n) does not read back", QString::number(value, 'g', 17), text);
    }
}

void oracleDate(const QDateTime &date, const QString &mask)
{
    QString out;
    try {
        out = db::oracle::formatDate(date, mask);
    } catch (const db::Error &e) {
        if (e.oraCode() != 1821)
            fail("TO_CHAR date error", mask, e.message());
        return;
    }
    // Names are padded with blanks to the longest name, as Oracle pads them.
    const bool names = mentions(mask, {u"MON", u"DY", u"DAY", u"AM", u"PM"});
    expectOnly("TO_CHAR date", out, mask, names ? u" " : u"", names);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    uint8_t head[16] = {};
    std::memcpy(head, data, std::min(size, sizeof head));
    double value;
    qint64 rawDate;
    std::memcpy(&value, head, 8);
    std::memcpy(&rawDate, head + 8, 8);
    const QString mask = size > sizeof head
                             ? QString::fromUtf8(reinterpret_cast<const char *>(data) + sizeof head,
                                                 qsizetype(size - sizeof head))
                             : QString();
    const QDateTime date = dateFrom(rawDate);

    reportNumber(value, mask);
    reportDate(date, mask);
    oracleNumber(value, mask);
    oracleDate(date, mask);
    try {
        db::oracle::parseNumber(mask);
    } catch (const db::Error &) {
    }
    return 0;
}
