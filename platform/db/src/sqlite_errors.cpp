/*
 * Turns SQLite failures into errors with Oracle numbers and wording. Tests run from specific to
 * general: texts that already carry an ORA number, then known message texts, extended constraint
 * codes and primary codes, with ORA-00600 for the rest. The errors are returned, and the backend
 * throws them. As the text is read from the connection, sqliteError must run before another call
 * there replaces it.
 */
#include "sqlite_errors.h"
#include "progress.h"
#include <QRegularExpression>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace db {

namespace {

QString quotedUpper(const QString &name)
{
    // Each part is quoted on its own: items.code becomes "ITEMS"."CODE".
    QStringList parts = name.split(u'.');
    for (QString &p : parts)
        p = u'"' + p.toUpper() + u'"';
    return parts.join(u'.');
}

// The Oracle spelling of a translated name: norda_ven__x is NORDA_VEN.X.
QString oracleName(QString name)
{
    // "main" is SQLite's name for the opened file itself, not an Oracle schema.
    if (name.startsWith(u"main."_s))
        name.remove(0, 5);
    return name.replace(u"__"_s, u"."_s).toUpper();
}

} // namespace

Error notConnected()
{
    return Error(u"ORA-03114: not connected to ORACLE"_s, 3114);
}

Error sqliteError(sqlite3 *db, int rc, const QString &statementKind)
{
    // Without a connection only the general text for the code is available.
    const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    // Raised by our functions, by host routines or by RAISE() in triggers.
    static const QRegularExpression oracle(u"^ORA-(\\d{5})"_s);
    // The message passes through whole and its digits become the error number: "ORA-20001: text"
    // gives 20001.
    if (const auto m = oracle.match(message); m.hasMatch())
        return Error(message, m.captured(1).toInt());

    // The low byte of an extended code is its primary code: 517 & 0xff is 5, SQLITE_BUSY.
    const int primary = rc & 0xff;
    if (message.startsWith(u"no such table: "_s) || message.startsWith(u"no such view: "_s))
        return Error(u"ORA-00942: table or view does not exist (%1)"_s.arg(oracleName(message.section(u": "_s, 1))),
                     942);
    for (const QString &prefix : {u"no such column: "_s, u"no such function: "_s}) {
        if (message.startsWith(prefix))
            return Error(u"ORA-00904: %1: invalid identifier"_s.arg(quotedUpper(message.mid(prefix.size()))), 904);
    }
    if (message.startsWith(u"wrong number of arguments to function "_s)) {
        // The name is the seventh word, cut at the bracket: "wrong number of arguments to function
        // NVL()" gives NVL.
        const QString name = message.section(u' ', 6).section(u'(', 0, 0);
        return Error(u"ORA-00909: invalid number of arguments (%1)"_s.arg(name.toUpper()), 909);
    }
    // These tests compare the full code, so they depend on the extended result codes the backend
    // switches on at open. SQLite names the columns here, as in ITEMS.ID, where Oracle would name
    // the constraint.
    if (rc == SQLITE_CONSTRAINT_UNIQUE || rc == SQLITE_CONSTRAINT_PRIMARYKEY) {
        const QString what = message.section(u": "_s, 1).toUpper();
        return Error(u"ORA-00001: unique constraint (%1) violated"_s.arg(what), 1);
    }
    if (rc == SQLITE_CONSTRAINT_NOTNULL) {
        const QString what = quotedUpper(message.section(u": "_s, 1));
        return Error(u"ORA-01400: cannot insert NULL into (%1)"_s.arg(what), 1400);
    }
    if (rc == SQLITE_CONSTRAINT_FOREIGNKEY) {
        // SQLite has one code for both directions, so the statement's first word decides. Without
        // a kind, as from a cursor, the answer is the missing parent.
        if (statementKind.compare(u"delete"_s, Qt::CaseInsensitive) == 0)
            return Error(u"ORA-02292: integrity constraint violated - child record found"_s, 2292);
        return Error(u"ORA-02291: integrity constraint violated - parent key not found"_s, 2291);
    }
    if (rc == SQLITE_CONSTRAINT_CHECK) {
        const QString what = message.section(u": "_s, 1).toUpper();
        return Error(u"ORA-02290: check constraint (%1) violated"_s.arg(what), 2290);
    }
    // Reached after sqlite3_interrupt or when the progress handler answers non-zero.
    if (primary == SQLITE_INTERRUPT)
        return cancelledByUser();
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        return Error(u"ORA-00054: resource busy and acquire with NOWAIT specified or timeout expired"_s, 54);
    // Failures of the file or its storage are reported like a lost connection.
    if (primary == SQLITE_IOERR || primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB
        || primary == SQLITE_CANTOPEN || primary == SQLITE_FULL)
        return Error(u"ORA-03113: end-of-file on communication channel (%1)"_s.arg(message), 3113);
    if (primary == SQLITE_AUTH || message.startsWith(u"not authorized"_s))
        return Error(u"ORA-01031: insufficient privileges (%1)"_s.arg(message), 1031);
    if (primary == SQLITE_READONLY)
        return Error(u"ORA-16000: database or pluggable database open for read-only access"_s, 16000);
    // SQLite has no separate code for syntax errors, so only the text tells them apart.
    if (message.contains(u"syntax error"_s) || message.startsWith(u"incomplete input"_s)
        || message.startsWith(u"unrecognized token"_s))
        return Error(u"ORA-00900: invalid SQL statement (%1)"_s.arg(message), 900);
    if (primary == SQLITE_TOOBIG)
        return Error(u"ORA-01489: result of string concatenation is too long"_s, 1489);
    // The message is inserted last, so a "%1" within it is not replaced.
    return Error(u"ORA-00600: internal error code, arguments: [%1], [%2]"_s.arg(rc).arg(message), 600);
}

} // namespace db
