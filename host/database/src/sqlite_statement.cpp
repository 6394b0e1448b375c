/*
 * Runs one prepared SQLite statement repeatedly: values are bound, run() executes the row and
 * clears them for the next. Each SQLite result code goes through check, which turns errors into
 * exceptions.
 */
#include "sqlite_statement.h"

#include <sqlite3.h>
#include <stdexcept>
#include <string>

namespace hostdb {

SqliteStatement::SqliteStatement(sqlite3 *db, const char *sql) : m_db(db)
{
    check(sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr));
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(m_stmt);
}

void SqliteStatement::check(int rc) const
{
    // Reads the connection's latest error, so it has to follow the failed call closely.
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(std::string("sqlite: ") + sqlite3_errmsg(m_db));
}

RowWriter &SqliteStatement::bind(int index, qint64 value)
{
    check(sqlite3_bind_int64(m_stmt, index, value));
    return *this;
}

RowWriter &SqliteStatement::bind(int index, double value)
{
    check(sqlite3_bind_double(m_stmt, index, value));
    return *this;
}

RowWriter &SqliteStatement::bind(int index, std::string_view utf8Text)
{
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so callers may pass temporaries or reuse their
    // buffers before run().
    check(sqlite3_bind_text(m_stmt, index, utf8Text.data(), int(utf8Text.size()), SQLITE_TRANSIENT));
    return *this;
}

RowWriter &SqliteStatement::bindBlob(int index, const QByteArray &bytes)
{
    check(sqlite3_bind_blob(m_stmt, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT));
    return *this;
}

RowWriter &SqliteStatement::bindNull(int index)
{
    check(sqlite3_bind_null(m_stmt, index));
    return *this;
}

void SqliteStatement::run()
{
    const int rc = sqlite3_step(m_stmt);
    // Reset and clearing come before the check, so the statement is ready for another row even
    // when this one throws.
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
    check(rc);
}

void SqliteStatement::exec(sqlite3 *db, const char *sql)
{
    char *message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        // Copied first, because the message is freed before the throw.
        const std::string text = message ? message : sqlite3_errmsg(db);
        sqlite3_free(message);
        throw std::runtime_error("sqlite: " + text);
    }
}

} // namespace hostdb
