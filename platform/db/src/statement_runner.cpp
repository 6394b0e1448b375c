#include "statement_runner.h"
#include "date_text.h"
#include "db/error.h"
#include "db/server.h"
#include "lock_wait.h"
#include "sqlite_errors.h"
#include <QRegularExpression>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace db {

namespace {

void bindText(sqlite3_stmt *s, int index, const QString &text)
{
    if (text.isEmpty()) {   // Oracle: '' is NULL
        sqlite3_bind_null(s, index);
        return;
    }
    const QByteArray utf8 = text.toUtf8();
    sqlite3_bind_text(s, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

void bindValue(sqlite3_stmt *s, int index, const Param &p)
{
    if (!p.isBound() || p.isNull()) {
        sqlite3_bind_null(s, index);
        return;
    }
    const QVariant &v = p.value();
    switch (p.dataType()) {
    case FieldType::Float:
        sqlite3_bind_double(s, index, v.toDouble());
        return;
    case FieldType::Integer:
        sqlite3_bind_int64(s, index, v.toLongLong());
        return;
    case FieldType::DateTime:
        bindText(s, index, canonicalDateText(v.toDateTime()));
        return;
    case FieldType::Blob: {
        const QByteArray bytes = v.toByteArray();
        sqlite3_bind_blob(s, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        return;
    }
    case FieldType::String:
    case FieldType::Unknown:
        break;
    }
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        sqlite3_bind_double(s, index, v.toDouble());
        return;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Bool:
        sqlite3_bind_int64(s, index, v.toLongLong());
        return;
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        bindText(s, index, canonicalDateText(v.toDateTime()));
        return;
    default:
        bindText(s, index, v.toString());
    }
}

QString firstWord(const QString &sql)
{
    return sql.trimmed().section(u' ', 0, 0);
}

void runOne(Connection::Impl &c, const QString &sql, const std::vector<Param> *params, int &changes)
{
    sqlite3_stmt *s = c.acquire(sql);
    bindParameters(s, params);
    int rc;
    {
        const LockWaitScope lockWait(c);
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        }
    }
    if (rc != SQLITE_DONE) {
        const Error e = sqliteError(c.db, rc, firstWord(sql));
        c.release(s);
        throw e;
    }
    if (!sqlite3_stmt_readonly(s))
        changes += sqlite3_changes(c.db);
    c.release(s);
}

void execPlain(Connection::Impl &c, const char *sql)
{
    const LockWaitScope lockWait(c);   // the final RELEASE writes
    const int rc = sqlite3_exec(c.db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        throw sqliteError(c.db, rc);
}

} // namespace

void bindParameters(sqlite3_stmt *statement, const std::vector<Param> *params)
{
    const int count = sqlite3_bind_parameter_count(statement);
    for (int i = 1; i <= count; ++i) {
        const char *raw = sqlite3_bind_parameter_name(statement, i);
        const Param *match = nullptr;
        if (raw && params) {
            const QString name = QString::fromUtf8(raw + 1);
            for (const Param &p : *params) {
                if (p.name().compare(name, Qt::CaseInsensitive) == 0) {
                    match = &p;
                    break;
                }
            }
        }
        if (match)
            bindValue(statement, i, *match);
        else
            sqlite3_bind_null(statement, i);
    }
}

int runToCompletion(Connection::Impl &c, const sql::Translation &translation, const std::vector<Param> *params)
{
    if (!c.db)
        throw notConnected();
    int changes = 0;
    if (translation.kind == sql::Translation::Kind::Statement) {
        // Oracle commits or rolls back nothing without an error; every
        // statement here commits itself unless the caller opened a transaction.
        static const QRegularExpression endTransaction(u"^(COMMIT|ROLLBACK)(\\s+WORK)?$"_s,
                                                       QRegularExpression::CaseInsensitiveOption);
        if (sqlite3_get_autocommit(c.db) && endTransaction.match(translation.statements.front()).hasMatch())
            return 0;
        runOne(c, translation.statements.front(), params, changes);
        return changes;
    }
    execPlain(c, "SAVEPOINT ora_block");
    try {
        for (const QString &step : translation.statements)
            runOne(c, step, params, changes);
    } catch (...) {
        sqlite3_exec(c.db, "ROLLBACK TO ora_block; RELEASE ora_block", nullptr, nullptr, nullptr);
        throw;
    }
    execPlain(c, "RELEASE ora_block");
    return changes;
}

void enableRole(Connection &connection, const sql::RoleRequest &request)
{
    if (!connection.sqliteHandle())
        throw notConnected();
    ServerExtension *server = serverExtension();
    if (!server)
        throw Error(u"ORA-01919: role '%1' does not exist"_s.arg(request.role), 1919);
    server->checkRolePassword(connection, request.role, request.password);
}

} // namespace db
