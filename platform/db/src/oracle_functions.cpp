/*
 * Supplies Oracle's SQL functions to a SQLite connection. registerFunctions enters a table of
 * names and argument counts, each pointing to a function wrapped in guarded, which turns a thrown
 * Error into an SQLite error. The functions read their arguments through isNull, numberOf, textOf
 * and dateOf and answer through the result helpers, so that the empty string is NULL on the way in
 * and out. Dates travel as text in one canonical form, which is why several functions try a text
 * argument as a date before they try it as a number.
 */
#include "oracle_functions.h"
#include "date_text.h"
#include "db/error.h"
#include "db/number_cast.h"
#include "oracle_date.h"
#include "oracle_number.h"
#include <QDateTime>
#include <cmath>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace db::oracle {

namespace {

using Function = void (*)(sqlite3_context *, int, sqlite3_value **);

constexpr qint64 kMaxScale = 300;           // decimal places a double can carry
constexpr qint64 kMaxVarchar = 4000;        // Oracle's longest VARCHAR2 in SQL

QString rawText(sqlite3_value *v)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
}

// Oracle has no empty string: '' is NULL.
bool isNull(sqlite3_value *v)
{
    const int type = sqlite3_value_type(v);
    return type == SQLITE_NULL || (type == SQLITE_TEXT && sqlite3_value_bytes(v) == 0);
}

// Looks at the storage class only: the text '12' is not numeric here, although numberOf would
// convert it.
bool isNumeric(sqlite3_value *v)
{
    const int type = sqlite3_value_type(v);
    return type == SQLITE_INTEGER || type == SQLITE_FLOAT;
}

// The value as Oracle converts it to text (numbers without binary noise).
QString textOf(sqlite3_value *v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER:
        return numberText(qint64(sqlite3_value_int64(v)));
    case SQLITE_FLOAT:
        return numberText(sqlite3_value_double(v));
    default:
        return rawText(v);
    }
}

// The value as a number (nullopt for NULL); text that is not a number, blank
// text included, raises ORA-01722.
std::optional<Number> numberOf(sqlite3_value *v)
{
    // Comes first because '' has the type TEXT and would otherwise be tried as a number and raise
    // the error.
    if (isNull(v))
        return std::nullopt;
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return Number{qint64(sqlite3_value_int64(v))};
    case SQLITE_FLOAT:
        return Number{sqlite3_value_double(v)};
    default:
        break;
    }
    // Well-formed numeric text converts in place without a copy.
    switch (sqlite3_value_numeric_type(v)) {
    case SQLITE_INTEGER:
        return Number{qint64(sqlite3_value_int64(v))};
    case SQLITE_FLOAT:
        return Number{sqlite3_value_double(v)};
    default:
        // Gets the text that SQLite itself does not see as a number; only when parseNumber fails
        // too is the error raised.
        if (auto n = parseNumber(rawText(v)))
            return n;
        throw Error(u"ORA-01722: invalid number"_s, 1722);
    }
}

// Integers beyond 2^53 may lose their last digits here, so callers that need them exact keep the
// qint64.
double asDouble(const Number &n)
{
    return std::holds_alternative<qint64>(n) ? double(std::get<qint64>(n)) : std::get<double>(n);
}

// A number is not taken as a date, and text that is no date gives nullopt instead of an error, so
// that callers can go on to try it as a number.
std::optional<QDateTime> dateOf(sqlite3_value *v)
{
    if (sqlite3_value_type(v) != SQLITE_TEXT)
        return std::nullopt;
    return parseDateText(rawText(v));
}

// NULL counts as 0, so a function that must answer NULL for a NULL argument tests isNull before it
// calls this.
qint64 integerArg(sqlite3_value *v)
{
    const auto n = numberOf(v);
    return n ? saturatedInteger(asDouble(*n)) : 0;
}

void resultText(sqlite3_context *ctx, const QString &text)
{
    if (text.isEmpty()) {
        sqlite3_result_null(ctx);
        return;
    }
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite take its own copy, needed because utf8 is gone when this
    // function returns.
    sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

void resultNumber(sqlite3_context *ctx, const Number &n)
{
    if (std::holds_alternative<qint64>(n))
        sqlite3_result_int64(ctx, std::get<qint64>(n));
    else
        sqlite3_result_double(ctx, std::get<double>(n));
}

void resultDate(sqlite3_context *ctx, const QDateTime &d) { resultText(ctx, canonicalDateText(d)); }

// Code points, not QChars: a character outside the basic plane takes two QChars but has to count
// as one in SUBSTR and LENGTH.
QList<uint> codePoints(const QString &s) { return s.toUcs4(); }
// The caller keeps from and count inside the list; nothing is checked here.
QString fromCodePoints(const QList<uint> &cps, qsizetype from, qsizetype count)
{
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(cps.constData() + from), count);
}

void sysdate(sqlite3_context *ctx, int, sqlite3_value **)
{
    const QDateTime now = QDateTime::currentDateTime();
    // An Oracle DATE holds whole seconds, so the milliseconds are taken off.
    resultDate(ctx, now.addMSecs(-now.time().msec()));
}

void user(sqlite3_context *ctx, int, sqlite3_value **)
{
    // Reads the name through the registered pointer at each call, so a later change to that string
    // shows in the next result.
    resultText(ctx, *static_cast<const QString *>(sqlite3_user_data(ctx)));
}

// NULL adds nothing instead of making the result NULL: 'a', NULL, 'b' gives 'ab'. Only when
// nothing at all is left does resultText answer NULL.
void concat(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    QString out;
    for (int i = 0; i < argc; ++i)
        out += textOf(argv[i]);
    resultText(ctx, out);
}

void divisor(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const auto n = numberOf(argv[0]);
    if (!n) {
        sqlite3_result_null(ctx);
        return;
    }
    const double d = asDouble(*n);
    // SQLite gives NULL for a division by zero, so the zero has to be caught here. For other
    // values the double does the work: 7 / ora_divisor(2) is 3.5, where 7 / 2 in SQLite is 3.
    if (d == 0)
        throw Error(u"ORA-01476: divisor is equal to zero"_s, 1476);
    sqlite3_result_double(ctx, d);   // a real divisor: SQLite then never truncates
}

// Compares as the type of the search value, as Oracle does.
bool decodeMatches(sqlite3_value *expr, sqlite3_value *search, sqlite3_value *firstSearch)
{
    // NULL matches NULL here, unlike in an SQL comparison. With both NULL cases settled, the
    // numberOf results below hold a value and can be dereferenced.
    if (isNull(expr) || isNull(search))
        return isNull(expr) && isNull(search);
    // The first search value sets the type for all pairs; the current one stands in when the first
    // is NULL. So decode('01', 1, 'x') compares numbers and matches, while decode(1, '01', 'x')
    // compares texts and does not.
    sqlite3_value *typeOf = isNull(firstSearch) ? search : firstSearch;
    if (isNumeric(typeOf))
        return asDouble(*numberOf(expr)) == asDouble(*numberOf(search));
    return textOf(expr) == textOf(search);
}

void decode(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    // Registered for any number of arguments, so SQLite does not check the count.
    if (argc < 3)
        throw Error(u"ORA-00938: not enough arguments for function"_s, 938);
    int i = 1;
    // Steps through search and result pairs. With four arguments i goes from 1 to 3 and stops,
    // leaving argv[3] as the default; with five it ends at 5 and there is none.
    for (; i + 1 < argc; i += 2) {
        if (decodeMatches(argv[0], argv[i], argv[1])) {
            sqlite3_result_value(ctx, argv[i + 1]);
            return;
        }
    }
    if (i < argc)
        sqlite3_result_value(ctx, argv[i]);   // the default
    else
        sqlite3_result_null(ctx);
}

void nvl(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // Passes the chosen argument on with its own type. isNull makes '' take the replacement too.
    sqlite3_result_value(ctx, isNull(argv[0]) ? argv[1] : argv[0]);
}

void nvl2(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    sqlite3_result_value(ctx, isNull(argv[0]) ? argv[2] : argv[1]);
}

void toChar(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    // A NULL format gives NULL as well, so the format read below is not empty text.
    if (isNull(argv[0]) || (argc > 1 && isNull(argv[1]))) {
        sqlite3_result_null(ctx);
        return;
    }
    if (argc == 1) {
        resultText(ctx, textOf(argv[0]));
        return;
    }
    const QString format = rawText(argv[1]);
    // Text is tried as a date first and as a number second, so '2024-03-15' takes a date format
    // and '12.5' a number format. Text that is neither raises ORA-01722 in numberOf.
    if (!isNumeric(argv[0])) {
        if (const auto date = dateOf(argv[0])) {
            resultText(ctx, formatDate(*date, format));
            return;
        }
    }
    resultText(ctx, formatNumber(asDouble(*numberOf(argv[0])), format));
}

void toNumber(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    // A value that is a number already is returned as it is, whatever the format says.
    if (isNumeric(argv[0])) {
        sqlite3_result_value(ctx, argv[0]);
        return;
    }
    QString text = rawText(argv[0]);
    if (argc > 1) {   // only group separators and '$' of a format are honoured
        // Example: '$1,234.50' with '$9,999.99' loses the comma and the dollar sign and is parsed
        // as 1234.50.
        const QString format = rawText(argv[1]).toUpper();
        if (format.contains(u',') || format.contains(u'G'))
            text.remove(u',');
        if (format.contains(u'$'))
            text.remove(u'$');
    }
    const auto n = parseNumber(text);
    if (n)
        resultNumber(ctx, *n);
    else
        sqlite3_result_null(ctx);
}

void toDate(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    // textOf rather than rawText, so that a number works too: to_date(20240315, 'YYYYMMDD') is
    // read as 2024, 03 and 15.
    const QString text = textOf(argv[0]);
    // A NULL format is treated like a missing one and leaves the text to parseDateText.
    if (argc > 1 && !isNull(argv[1])) {
        resultDate(ctx, parseDate(text, rawText(argv[1])));
        return;
    }
    const auto date = parseDateText(text);
    if (!date)
        throw Error(u"ORA-01861: literal does not match format string"_s, 1861);
    resultDate(ctx, *date);
}

void trunc(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    // Dates come first, as in toChar. A missing or NULL unit reaches truncDate as empty text and
    // cuts to the day.
    if (!isNumeric(argv[0])) {
        if (const auto date = dateOf(argv[0])) {
            resultDate(ctx, truncDate(*date, argc > 1 ? textOf(argv[1]) : QString()));
            return;
        }
    }
    const Number n = *numberOf(argv[0]);
    const qint64 places = argc > 1 ? integerArg(argv[1]) : 0;
    // An integer has no decimals to cut, and returning it here keeps large ones exact. Negative
    // places go on, as they cut digits before the point.
    if (std::holds_alternative<qint64>(n) && places >= 0) {
        sqlite3_result_int64(ctx, std::get<qint64>(n));
        return;
    }
    if (places > kMaxScale) {   // more places than a double holds: nothing to cut
        resultNumber(ctx, n);
        return;
    }
    // Cutting this far left of the point leaves nothing of a double, and returning 0 here keeps
    // pow from reaching 0, by which the last line would divide.
    if (places < -kMaxScale) {
        sqlite3_result_int64(ctx, 0);
        return;
    }
    const double scale = std::pow(10.0, double(places));
    // Through the decimal text, so that 2.3 * 10 = 22.999... does not lose a unit.
    const double scaled = QString::number(asDouble(n) * scale, 'g', 15).toDouble();
    // Cuts towards zero: trunc(-2.57, 1) goes over -25.7 and -25 to -2.5. With places -2, 1234
    // becomes 12.34, then 12, then 1200.
    sqlite3_result_double(ctx, std::trunc(scaled) / scale);
}

// MOD(a, b): the sign of a (a - b * trunc(a / b)); MOD(a, 0) is a.
void mod(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0]) || isNull(argv[1])) {
        sqlite3_result_null(ctx);
        return;
    }
    const Number a = *numberOf(argv[0]);
    const Number b = *numberOf(argv[1]);
    // Two integers stay integers, so values beyond 2^53 are exact. The % operator takes the sign
    // of a, as fmod does below: mod(-7, 3) is -1.
    if (std::holds_alternative<qint64>(a) && std::holds_alternative<qint64>(b)) {
        const qint64 divisor = std::get<qint64>(b);
        // -1 divides everything (and INT64_MIN % -1 would trap)
        sqlite3_result_int64(ctx, divisor == 0 ? std::get<qint64>(a) : divisor == -1 ? 0 : std::get<qint64>(a) % divisor);
        return;
    }
    const double divisor = asDouble(b);
    if (divisor == 0) {
        resultNumber(ctx, a);
        return;
    }
    sqlite3_result_double(ctx, std::fmod(asDouble(a), divisor));
}

void substr(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (isNull(argv[0]) || isNull(argv[1]) || (argc > 2 && isNull(argv[2]))) {
        sqlite3_result_null(ctx);
        return;
    }
    const QList<uint> s = codePoints(textOf(argv[0]));
    const qsizetype size = s.size();
    qint64 position = integerArg(argv[1]);
    if (position == 0)
        position = 1;
    // Turns the 1-based position into a 0-based index; a negative one counts from the end. For
    // substr('ORACLE', -3, 2) start is 6 - 3 = 3, length is the smaller of 3 and 2, and the result
    // is 'CL'.
    const qint64 start = position > 0 ? position - 1 : size + position;
    if (start < 0 || start >= size) {
        sqlite3_result_null(ctx);
        return;
    }
    qint64 length = size - start;
    if (argc > 2) {
        const qint64 wanted = integerArg(argv[2]);
        if (wanted < 1) {
            sqlite3_result_null(ctx);
            return;
        }
        // Limited by what is left instead of adding start and wanted, so a huge length cannot
        // overflow.
        length = std::min(length, wanted);
    }
    resultText(ctx, fromCodePoints(s, start, length));
}

void instr(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    for (int i = 0; i < argc; ++i) {
        if (isNull(argv[i])) {
            sqlite3_result_null(ctx);
            return;
        }
    }
    const QString s = textOf(argv[0]);
    const QString sub = textOf(argv[1]);
    const qint64 position = argc > 2 ? integerArg(argv[2]) : 1;
    qint64 occurrence = argc > 3 ? integerArg(argv[3]) : 1;
    if (position == 0 || occurrence < 1) {
        sqlite3_result_int64(ctx, 0);
        return;
    }
    qsizetype found = -1;
    if (position > 0) {
        // The search goes on one character after the last hit, so hits may overlap:
        // instr('BANANA', 'ANA', 1, 2) finds index 1, then 3, and returns 4.
        qsizetype from = position - 1;
        while (occurrence-- > 0 && (found = s.indexOf(sub, from)) >= 0)
            from = found + 1;
    } else {
        qsizetype from = s.size() + position;
        while (occurrence-- > 0 && from >= 0 && (found = s.lastIndexOf(sub, from)) >= 0)
            from = found - 1;
    }
    sqlite3_result_int64(ctx, found < 0 ? 0 : found + 1);
}

void length(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // A NULL or empty argument has length NULL, not 0. Blobs are counted in bytes, other values in
    // characters of their text form.
    if (isNull(argv[0]))
        sqlite3_result_null(ctx);
    else if (sqlite3_value_type(argv[0]) == SQLITE_BLOB)
        sqlite3_result_int64(ctx, sqlite3_value_bytes(argv[0]));
    else
        sqlite3_result_int64(ctx, codePoints(textOf(argv[0])).size());
}

void replace(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    QString s = textOf(argv[0]);
    // A NULL or '' search leaves the text unchanged. A missing or NULL replacement is empty, so
    // the matches are deleted.
    if (!isNull(argv[1])) {
        const QString from = textOf(argv[1]);
        const QString to = argc > 2 ? textOf(argv[2]) : QString();
        // Nested replacements grow geometrically: refuse what the database
        // could not hold before building it.
        const qint64 grown = qint64(s.size()) + qint64(s.count(from)) * (qint64(to.size()) - qint64(from.size()));
        // The -1 only reads the limit and does not change it. For 'aXb' with X replaced by 'yyy',
        // grown is 3 + 1 * (3 - 1) = 5.
        if (grown > sqlite3_limit(sqlite3_context_db_handle(ctx), SQLITE_LIMIT_LENGTH, -1))
            throw Error(u"ORA-01489: result of string concatenation is too long"_s, 1489);
        s.replace(from, to);
    }
    resultText(ctx, s);
}

template <bool Left, bool Right>
void trimSides(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (isNull(argv[0]) || (argc > 1 && isNull(argv[1]))) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString s = textOf(argv[0]);
    // The second argument is a set of characters, not a prefix: ltrim('xyxabc', 'xy') gives 'abc'.
    // Without it, blanks are trimmed.
    const QString set = argc > 1 ? textOf(argv[1]) : u" "_s;
    qsizetype from = 0, to = s.size();
    // The from < to test stops at the end when the whole text belongs to the set; the result is
    // then empty and becomes NULL.
    while (Left && from < to && set.contains(s[from]))
        ++from;
    while (Right && to > from && set.contains(s[to - 1]))
        --to;
    resultText(ctx, s.mid(from, to - from));
}

template <bool Left>
void pad(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    // Also keeps '' out of fill, with which the padding loop below would not end.
    if (isNull(argv[0]) || isNull(argv[1]) || (argc > 2 && isNull(argv[2]))) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString s = textOf(argv[0]);
    // Oracle gives at most a VARCHAR2's length, whatever the width asked.
    const qint64 width = std::min(integerArg(argv[1]), kMaxVarchar);
    const QString fill = argc > 2 ? textOf(argv[2]) : u" "_s;
    if (width < 1) {
        sqlite3_result_null(ctx);
        return;
    }
    // Text that is too long loses its right end in both directions: lpad('ABCD', 2) is 'AB'.
    if (s.size() >= width) {
        resultText(ctx, s.left(width));
        return;
    }
    QString padding;
    // Whole copies of fill are added and the surplus is cut off: lpad('x', 6, 'ab') needs five
    // characters, builds 'ababab', keeps 'ababa' and gives 'ababax'.
    while (padding.size() < width - s.size())
        padding += fill;
    padding.truncate(width - s.size());
    resultText(ctx, Left ? padding + s : s + padding);
}

template <bool Upper>
void changeCase(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString s = textOf(argv[0]);
    // Converts letters beyond ASCII too, which SQLite's own upper and lower leave alone by
    // default.
    resultText(ctx, Upper ? s.toUpper() : s.toLower());
}

template <bool Greatest>
void extreme(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (argc < 1)
        throw Error(u"ORA-00938: not enough arguments for function"_s, 938);
    int best = 0;
    for (int i = 0; i < argc; ++i) {
        // Tested for each argument, the first included: one NULL makes the whole result NULL, even
        // when a best value was found before it.
        if (isNull(argv[i])) {
            sqlite3_result_null(ctx);
            return;
        }
        if (i == 0)
            continue;
        // Compared as the first argument's type.
        int order;
        // The order depends on the first argument: greatest(2, '10') compares numbers and picks
        // the second, greatest('2', 10) compares texts and picks the first.
        if (isNumeric(argv[0])) {
            const double a = asDouble(*numberOf(argv[i])), b = asDouble(*numberOf(argv[best]));
            order = a < b ? -1 : (a > b ? 1 : 0);
        } else {
            order = textOf(argv[i]).compare(textOf(argv[best]));
        }
        // Strict, so that of equal values the earliest is kept.
        if (Greatest ? order > 0 : order < 0)
            best = i;
    }
    sqlite3_result_value(ctx, argv[best]);
}

void addMonths(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const auto date = dateOf(argv[0]);
    if (!date || isNull(argv[1])) {
        sqlite3_result_null(ctx);
        return;
    }
    const int months = int(integerArg(argv[1]));
    QDate d = date->date();
    // The last day of a month moves to the last day of the target month: 29 February 2024 plus one
    // month is 31 March, not 29 March. The time of day is kept.
    const bool lastDay = d.day() == d.daysInMonth();
    QDate moved = d.addMonths(months);   // clamps to the month's last day
    if (lastDay)
        moved = QDate(moved.year(), moved.month(), moved.daysInMonth());
    resultDate(ctx, QDateTime(moved, date->time()));
}

void lastDay(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const auto date = dateOf(argv[0]);
    if (!date) {
        sqlite3_result_null(ctx);
        return;
    }
    const QDate d = date->date();
    // Keeps the time of day: 2024-02-10 08:30 becomes 2024-02-29 08:30.
    resultDate(ctx, QDateTime(QDate(d.year(), d.month(), d.daysInMonth()), date->time()));
}

// Errors inside a function become SQLite errors carrying the Oracle text.
template <Function F>
void guarded(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    // SQLite calls this from C code, through which an exception must not pass. The message may be
    // a temporary, as sqlite3_result_error copies it.
    try {
        F(ctx, argc, argv);
    } catch (const Error &e) {
        sqlite3_result_error(ctx, e.message().toUtf8().constData(), -1);
    } catch (const std::exception &e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

struct Definition {
    const char *name;
    // -1 accepts any number of arguments. A name with optional arguments has one entry for each
    // count, and SQLite picks the one that fits the call.
    int argc;
    Function function;
    // Tells SQLite that equal arguments give equal results within a statement, so calls may be
    // merged. The clock and the user name depend on more than their arguments and are left out.
    bool deterministic;
};

} // namespace

// SQLite keeps the userName pointer, not the text, so the string has to live as long as the
// functions can be called. At the first failure its code is returned, and the functions registered
// before it stay in place.
int registerFunctions(sqlite3 *db, const QString *userName)
{
    const Definition definitions[] = {
        {"ora_sysdate", 0, guarded<sysdate>, false},
        {"ora_user", 0, guarded<user>, false},
        {"ora_concat", -1, guarded<concat>, true},
        {"ora_divisor", 1, guarded<divisor>, true},
        {"decode", -1, guarded<decode>, true},
        {"nvl", 2, guarded<nvl>, true},
        {"nvl2", 3, guarded<nvl2>, true},
        {"to_char", 1, guarded<toChar>, true},
        {"to_char", 2, guarded<toChar>, true},
        {"to_number", 1, guarded<toNumber>, true},
        {"to_number", 2, guarded<toNumber>, true},
        {"to_date", 1, guarded<toDate>, true},
        {"to_date", 2, guarded<toDate>, true},
        {"trunc", 1, guarded<trunc>, true},
        {"trunc", 2, guarded<trunc>, true},
        {"mod", 2, guarded<mod>, true},
        {"substr", 2, guarded<substr>, true},
        {"substr", 3, guarded<substr>, true},
        {"instr", 2, guarded<instr>, true},
        {"instr", 3, guarded<instr>, true},
        {"instr", 4, guarded<instr>, true},
        {"length", 1, guarded<length>, true},
        {"replace", 2, guarded<replace>, true},
        {"replace", 3, guarded<replace>, true},
        {"trim", 1, guarded<trimSides<true, true>>, true},
        {"ltrim", 1, guarded<trimSides<true, false>>, true},
        {"ltrim", 2, guarded<trimSides<true, false>>, true},
        {"rtrim", 1, guarded<trimSides<false, true>>, true},
        {"rtrim", 2, guarded<trimSides<false, true>>, true},
        {"lpad", 2, guarded<pad<true>>, true},
        {"lpad", 3, guarded<pad<true>>, true},
        {"rpad", 2, guarded<pad<false>>, true},
        {"rpad", 3, guarded<pad<false>>, true},
        {"upper", 1, guarded<changeCase<true>>, true},
        {"lower", 1, guarded<changeCase<false>>, true},
        {"greatest", -1, guarded<extreme<true>>, true},
        {"least", -1, guarded<extreme<false>>, true},
        {"add_months", 2, guarded<addMonths>, true},
        {"last_day", 1, guarded<lastDay>, true},
    };
    for (const Definition &d : definitions) {
        const int flags = SQLITE_UTF8 | (d.deterministic ? SQLITE_DETERMINISTIC : 0);
        // The API wants a plain void pointer; user, which reads it, treats it as const again.
        void *data = const_cast<QString *>(userName);
        // The null pointers stand for step, final and destroy: these are scalar functions, and
        // SQLite must not free the user name.
        const int rc = sqlite3_create_function_v2(db, d.name, d.argc, flags, data, d.function, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            return rc;
    }
    return SQLITE_OK;
}

} // namespace db::oracle
