/*
 * Converts dates to and from text by Oracle format strings and cuts dates down to a unit.
 * Formatting and parsing both walk the format from left to right, take punctuation first and then
 * ask elementAt for the element at that place, moving on by its length. Parsing keeps a second
 * position in the text and checks the collected fields only at the end. Failures are thrown as
 * Error with the Oracle number.
 */
#include "oracle_date.h"
#include "db/error.h"
#include <array>

using namespace Qt::StringLiterals;

namespace db::oracle {

namespace {

const std::array<const char16_t *, 12> kMonths{u"JANUARY", u"FEBRUARY", u"MARCH", u"APRIL", u"MAY", u"JUNE",
                                               u"JULY", u"AUGUST", u"SEPTEMBER", u"OCTOBER", u"NOVEMBER",
                                               u"DECEMBER"};
const std::array<const char16_t *, 7> kDays{u"MONDAY", u"TUESDAY", u"WEDNESDAY", u"THURSDAY", u"FRIDAY",
                                            u"SATURDAY", u"SUNDAY"};

// Format elements, longest first so that "HH24" wins over "HH".
const std::array<const char16_t *, 16> kElements{u"MONTH", u"YYYY", u"HH24", u"HH12", u"YYY", u"MON",
                                                 u"DAY", u"YY", u"MM", u"DD", u"DY", u"HH", u"MI", u"SS",
                                                 u"AM", u"PM"};

// Returns the upper-case table spelling whatever the case in the format, so callers compare with
// upper-case names and advance by its size. The first hit wins, which is why MONTH has to stand
// before MON in the table. Empty means that no element starts here.
QString elementAt(const QString &format, qsizetype i)
{
    for (const char16_t *e : kElements) {
        const QStringView element(e);
        if (QStringView(format).mid(i).startsWith(element, Qt::CaseInsensitive))
            return element.toString();
    }
    return {};
}

bool isPunctuation(QChar c) { return QStringView(u" -/,.;:").contains(c); }

QString twoDigits(int v) { return QString::number(v).rightJustified(2, u'0'); }

} // namespace

// The value must be a valid date: month() and dayOfWeek() minus 1 index the name tables, and both
// are 0 for an invalid one.
QString formatDate(const QDateTime &value, const QString &format)
{
    const QDate d = value.date();
    const QTime t = value.time();
    QString out;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        if (c == u'"') {
            // For a format starting with "at", end is 3, so mid(1, 2) copies the two letters and i
            // moves to 4. Without a closing quote the rest of the format is copied.
            const qsizetype end = format.indexOf(u'"', i + 1);
            out += format.mid(i + 1, (end < 0 ? format.size() : end) - i - 1);
            i = end < 0 ? format.size() : end + 1;
            continue;
        }
        if (isPunctuation(c)) {
            out += c;
            ++i;
            continue;
        }
        if (QStringView(format).mid(i).startsWith(u"FM", Qt::CaseInsensitive)) {
            i += 2;   // padding is not produced for these elements anyway
            continue;
        }
        const QString e = elementAt(format, i);
        if (e.isEmpty())
            throw Error(u"ORA-01821: date format not recognized"_s, 1821);
        // The first letter of the element sets the case of the whole piece: mon gives mar, MON
        // gives MAR.
        const bool lower = format[i].isLower();
        QString piece;
        // Numbers are padded with zeros and full names with blanks to nine, the length of
        // SEPTEMBER and WEDNESDAY. On the 12-hour clock hour 0 prints 12 and hour 13 prints 01. AM
        // and PM are interchangeable in a format: the hour decides which is printed.
        if (e == u"YYYY")
            piece = QString::number(d.year()).rightJustified(4, u'0');
        else if (e == u"YYY")
            piece = QString::number(d.year() % 1000).rightJustified(3, u'0');
        else if (e == u"YY")
            piece = twoDigits(d.year() % 100);
        else if (e == u"MM")
            piece = twoDigits(d.month());
        else if (e == u"MON")
            piece = QStringView(kMonths[d.month() - 1]).left(3).toString();
        else if (e == u"MONTH")
            piece = QString::fromUtf16(kMonths[d.month() - 1]).leftJustified(9, u' ');
        else if (e == u"DD")
            piece = twoDigits(d.day());
        else if (e == u"DY")
            piece = QStringView(kDays[d.dayOfWeek() - 1]).left(3).toString();
        else if (e == u"DAY")
            piece = QString::fromUtf16(kDays[d.dayOfWeek() - 1]).leftJustified(9, u' ');
        else if (e == u"HH24")
            piece = twoDigits(t.hour());
        else if (e == u"HH" || e == u"HH12")
            piece = twoDigits(t.hour() % 12 == 0 ? 12 : t.hour() % 12);
        else if (e == u"MI")
            piece = twoDigits(t.minute());
        else if (e == u"SS")
            piece = twoDigits(t.second());
        else
            piece = t.hour() < 12 ? u"AM"_s : u"PM"_s;
        out += lower ? piece.toLower() : piece;
        i += e.size();
    }
    return out;
}

QDateTime parseDate(const QString &text, const QString &format)
{
    auto mismatch = [] { return Error(u"ORA-01861: literal does not match format string"_s, 1861); };
    // Fields the format does not name keep these values: 14:05 read with HH24:MI is 14:05 on 1
    // January of year 1.
    int year = 1, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    bool pm = false, twelveHour = false;
    qsizetype p = 0;
    // Takes up to maxDigits digits at p and at least one. The limit lets fields stand without
    // separators: 15032024 with DDMMYYYY splits into 15, 03 and 2024, while 5/3/2024 still fits
    // DD/MM/YYYY.
    auto readNumber = [&](int maxDigits) {
        qsizetype start = p;
        while (p < text.size() && p - start < maxDigits && text[p].isDigit())
            ++p;
        if (p == start)
            throw mismatch();
        return text.mid(start, p - start).toInt();
    };
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        if (isPunctuation(c)) {
            // Separators in the text may differ from the format's or be absent, so 2024/03/15 and
            // 20240315 both fit YYYY-MM-DD.
            if (p < text.size() && isPunctuation(text[p]))
                ++p;
            ++i;
            continue;
        }
        if (QStringView(format).mid(i).startsWith(u"FM", Qt::CaseInsensitive)) {
            i += 2;
            continue;
        }
        const QString e = elementAt(format, i);
        if (e.isEmpty())
            throw Error(u"ORA-01821: date format not recognized"_s, 1821);
        if (e == u"YYYY")
            year = readNumber(4);
        else if (e == u"YY")
            year = 2000 + readNumber(2);
        else if (e == u"MM")
            month = readNumber(2);
        else if (e == u"DD")
            day = readNumber(2);
        else if (e == u"HH24")
            hour = readNumber(2);
        else if (e == u"HH" || e == u"HH12")
            hour = readNumber(2), twelveHour = true;
        else if (e == u"MI")
            minute = readNumber(2);
        else if (e == u"SS")
            second = readNumber(2);
        else if (e == u"MON" || e == u"MONTH") {
            // 0 means no name found yet and also ends the loop at the first match. MON takes three
            // letters only: for 15 MARCH 2024 with DD MON YYYY, p stops before CH and the year
            // then fails to read.
            month = 0;
            for (int m = 0; m < 12 && month == 0; ++m) {
                const QString name = QString::fromUtf16(kMonths[m]);
                const QString wanted = e == u"MON" ? name.left(3) : name;
                if (QStringView(text).mid(p).startsWith(wanted, Qt::CaseInsensitive))
                    month = m + 1, p += wanted.size();
            }
            if (month == 0)
                throw mismatch();
        } else if (e == u"AM" || e == u"PM") {
            pm = QStringView(text).mid(p, 2).compare(u"PM", Qt::CaseInsensitive) == 0;
            p += 2;
        } else {
            // YYY, DY and DAY end up here: they can be printed but not read.
            throw mismatch();
        }
        i += e.size();
    }
    // Blanks at the end may be left over, other text may not: 2024-03-15 10:00 with YYYY-MM-DD
    // stops at 10 of 16 characters and is refused.
    if (p < text.trimmed().size())
        throw mismatch();
    // Done after the loop because the AM or PM mark may come before or after the hour. 12 AM
    // becomes 0, 12 PM stays 12 and 1 PM becomes 13.
    if (twelveHour)
        hour = hour % 12 + (pm ? 12 : 0);
    const QDateTime result(QDate(year, month, day), QTime(hour, minute, second));
    // Catches days the month does not have, such as 30 February, which pass the digit reading.
    if (!result.isValid())
        throw Error(u"ORA-01839: date not valid for month specified"_s, 1839);
    return result;
}

QDateTime truncDate(const QDateTime &value, const QString &unit)
{
    // Units are compared whole, so MM (month) and MI (minute) do not clash. For 2024-03-15
    // 14:37:20, MM gives 2024-03-01 00:00, HH gives 14:00 and MI gives 14:37 on the same day.
    const QString u = unit.toUpper();
    const QDate d = value.date();
    const QTime t = value.time();
    if (u.isEmpty() || u == u"DD" || u == u"DDD" || u == u"J")
        return QDateTime(d, QTime(0, 0));
    if (u == u"MM" || u == u"MON" || u == u"MONTH")
        return QDateTime(QDate(d.year(), d.month(), 1), QTime(0, 0));
    if (u == u"YYYY" || u == u"YEAR" || u == u"YY" || u == u"Y")
        return QDateTime(QDate(d.year(), 1, 1), QTime(0, 0));
    if (u == u"HH" || u == u"HH24" || u == u"HH12")
        return QDateTime(d, QTime(t.hour(), 0));
    if (u == u"MI")
        return QDateTime(d, QTime(t.hour(), t.minute()));
    throw Error(u"ORA-01899: bad precision specifier"_s, 1899);
}

} // namespace db::oracle
