/*
 * Turns PostgreSQL failures into errors with an Oracle number and text. For a failed result, a
 * message that already begins with an Oracle code passes through, a missing SQLSTATE counts as a
 * lost connection, two states that need the message text get their own branches, and the rest go
 * through a table of SQLSTATE prefixes. A failed connection attempt arrives as plain text, so it
 * is classified by phrases instead.
 */
#include "postgres_errors.h"
#include <QRegularExpression>
#include <libpq-fe.h>

using namespace Qt::StringLiterals;

namespace db {

namespace {

// SQLSTATE (or its class, two characters) -> Oracle code and text. "%1" is
// the object the server names (constraint, column, function).
struct Mapping {
    const char *sqlState;
    int oraCode;
    const char16_t *text;
};
// Searched from the top and the first prefix match wins, so a full state would have to stand
// before a class that also covers it. 23503 has no row because that one state stands for two
// Oracle errors.
constexpr Mapping kMappings[] = {
    {"22012", 1476, u"ORA-01476: divisor is equal to zero"},
    {"22P02", 1722, u"ORA-01722: invalid number"},
    {"22018", 1722, u"ORA-01722: invalid number"},
    {"22007", 1861, u"ORA-01861: literal does not match format string"},
    {"22008", 1839, u"ORA-01839: date not valid for month specified"},
    {"22003", 1426, u"ORA-01426: numeric overflow"},
    {"22001", 12899, u"ORA-12899: value too large for column"},
    {"23505", 1, u"ORA-00001: unique constraint (%1) violated"},
    {"23502", 1400, u"ORA-01400: cannot insert NULL into (%1)"},
    {"23514", 2290, u"ORA-02290: check constraint (%1) violated"},
    {"42P01", 942, u"ORA-00942: table or view does not exist"},
    {"3F000", 942, u"ORA-00942: table or view does not exist"},
    {"42703", 904, u"ORA-00904: %1: invalid identifier"},
    {"42883", 904, u"ORA-00904: %1: invalid identifier"},
    {"42601", 900, u"ORA-00900: invalid SQL statement"},
    {"42501", 1031, u"ORA-01031: insufficient privileges"},
    {"55P03", 54, u"ORA-00054: resource busy and acquire with NOWAIT specified or timeout expired"},
    {"40P01", 60, u"ORA-00060: deadlock detected while waiting for resource"},
    {"57014", 1013, u"ORA-01013: user requested cancel of current operation"},
    {"25006", 16000, u"ORA-16000: database or pluggable database open for read-only access"},
    {"28P01", 1017, u"ORA-01017: invalid username/password; logon denied"},
    {"28000", 1017, u"ORA-01017: invalid username/password; logon denied"},
    {"08", 3113, u"ORA-03113: end-of-file on communication channel"},
    {"57P", 3113, u"ORA-03113: end-of-file on communication channel"},
};

// libpq returns null for a field the server did not send. It becomes an empty string here, which
// quotedUpper() skips and postgresError() tests for.
QString field(const pg_result *r, int code)
{
    const char *v = PQresultErrorField(r, code);
    return v ? QString::fromUtf8(v) : QString();
}

QString quotedUpper(const QStringList &parts)
{
    QStringList out;
    for (const QString &p : parts)
        if (!p.isEmpty())
            out << u'"' + p.toUpper() + u'"';
    return out.join(u'.');
}

// The object an error is about, as Oracle names it.
QString objectOf(const QString &state, const pg_result *r, const QString &message)
{
    // A NOT NULL violation is about a column, so its three parts are quoted one by one, as in
    // "APP"."ORD"."ID". The other class 23 states name a constraint, written without quotes as
    // APP.ORD_PK.
    if (state == u"23502")
        return quotedUpper({field(r, PG_DIAG_SCHEMA_NAME), field(r, PG_DIAG_TABLE_NAME), field(r, PG_DIAG_COLUMN_NAME)});
    if (state.startsWith(u"23"))
        return (field(r, PG_DIAG_SCHEMA_NAME) + u'.' + field(r, PG_DIAG_CONSTRAINT_NAME)).toUpper();
    // column "x" does not exist / function f(integer) does not exist
    static const QRegularExpression name(u"^(?:column|function) \"?([^\" (]+)"_s);
    // The capture stops at a quote, space or parenthesis: column t.qty gives "T"."QTY" and
    // function f(integer) gives "F". Other wording leaves the name empty.
    if (const auto m = name.match(message); m.hasMatch())
        return quotedUpper(m.captured(1).split(u'.'));
    return {};
}

} // namespace

Error connectionLost(const QString &serverMessage)
{
    const QString detail = serverMessage.trimmed();
    return Error(detail.isEmpty() ? u"ORA-03113: end-of-file on communication channel"_s
                                  : u"ORA-03113: end-of-file on communication channel (%1)"_s.arg(detail),
                 3113);
}

Error postgresError(const pg_result *result)
{
    const QString message = field(result, PG_DIAG_MESSAGE_PRIMARY).trimmed();
    static const QRegularExpression oracle(u"^ORA-(\\d{5})"_s);
    // Must come before the SQLSTATE lookup, which would replace the raised text with a generic
    // one. "ORA-20001: closed" keeps its text and gets code 20001; the digits 00942 give 942.
    if (const auto m = oracle.match(message); m.hasMatch())
        return Error(message, m.captured(1).toInt());
    const QString state = field(result, PG_DIAG_SQLSTATE);
    if (state.isEmpty())   // libpq's own: the connection is gone
        return connectionLost(QString::fromUtf8(PQresultErrorMessage(result)));
    if (state == u"42P01") {
        // relation "norda_ven.x" does not exist: named as the embedded backend
        // names it, the session's own tables by their Oracle names.
        static const QRegularExpression relation(u"^relation \"(?:pg_temp\\.)?([^\"]+)\""_s);
        const auto m = relation.match(message);
        if (!m.hasMatch())
            return Error(u"ORA-00942: table or view does not exist"_s, 942);
        QString name = m.captured(1);
        // The pattern has already dropped a leading pg_temp., so pg_temp.app__ord arrives as
        // app__ord and becomes APP.ORD. A name with a dot already has its schema and keeps its
        // underscores.
        if (!name.contains(u'.'))
            name.replace(u"__"_s, u"."_s);
        return Error(u"ORA-00942: table or view does not exist (%1)"_s.arg(name.toUpper()), 942);
    }
    if (state == u"23503") {
        // Both ends of a foreign key raise this state and the message tells them apart: changing a
        // referenced row starts with "update or delete", and anything else is taken as a missing
        // parent.
        if (message.startsWith(u"update or delete"_s))
            return Error(u"ORA-02292: integrity constraint violated - child record found"_s, 2292);
        return Error(u"ORA-02291: integrity constraint violated - parent key not found"_s, 2291);
    }
    for (const Mapping &m : kMappings) {
        // Comparing by prefix lets the class 08 catch 08006 and 08003 alike, while a
        // five-character entry matches just its own state.
        if (!state.startsWith(QLatin1StringView(m.sqlState)))
            continue;
        QString text = QString::fromUtf16(m.text);
        if (text.contains(u"%1"_s))
            text = text.arg(objectOf(state, result, message));
        if (m.oraCode == 900 || m.oraCode == 3113)
            text += u" ("_s + message + u')';
        return Error(text, m.oraCode);
    }
    // The two-argument arg() fills both places in one pass, so a percent sequence inside the
    // server's message is left alone.
    return Error(u"ORA-00600: internal error code, arguments: [%1], [%2]"_s.arg(state, message), 600);
}

// Phrases are tried in order and the first hit decides. Text that matches none, such as a refused
// connection, becomes ORA-12541 with the message attached.
Error postgresConnectError(const QString &serverMessage)
{
    const QString message = serverMessage.trimmed();
    if (message.contains(u"password authentication failed"_s) || message.contains(u"no password supplied"_s)
        || message.contains(u"role \""_s))
        return Error(u"ORA-01017: invalid username/password; logon denied"_s, 1017);
    if (message.contains(u"database \""_s) && message.contains(u"does not exist"_s))
        return Error(u"ORA-12154: TNS:could not resolve the connect identifier specified (%1)"_s.arg(message), 12154);
    // The server answered but refused a setting of the string's options=:
    // a listener was there, the value was wrong.
    if (message.contains(u"invalid value for parameter"_s) || message.contains(u"unrecognized configuration parameter"_s)
        || message.contains(u"invalid command-line argument"_s) || message.contains(u"cannot be changed"_s))
        return Error(u"ORA-02097: parameter cannot be modified because specified value is invalid (%1)"_s.arg(message),
                     2097);
    if (message.contains(u"the database system is"_s))   // starting up, shutting down, in recovery
        return Error(u"ORA-01033: ORACLE initialization or shutdown in progress (%1)"_s.arg(message), 1033);
    return Error(u"ORA-12541: TNS:no listener (%1)"_s.arg(message), 12541);
}

} // namespace db
