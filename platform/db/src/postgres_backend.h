#pragma once
#include "backend.h"
#include "progress.h"
#include <QByteArray>
#include <QHash>

struct pg_conn;
struct pg_result;
struct pg_cancel;

namespace db {

class PostgresCursor;

// The server backend: one libpq connection to PostgreSQL 15. Statements are
// prepared once per connection and text found by kind; rows stream one at a
// time (single-row mode), so a large result is read only as far as needed.
// The connection serves one command at a time: a statement run while a
// cursor streams first reads that cursor's remaining rows into its buffer.
class PostgresBackend final : public Backend {
public:
    // connectString: a libpq connection string or URI; user: the login when
    // the string names none. Throws db::Error (ORA-01017, ORA-12541, ...).
    PostgresBackend(const QString &connectString, const QString &user);
    ~PostgresBackend() override;

    QString driver() const override;
    sql::Dialect dialect() const override { return sql::Dialect::Postgres; }
    bool isOpen() const override { return m_conn != nullptr && !m_lost; }
    void close() override;
    std::unique_ptr<Cursor> openCursor(const sql::Translation &translation, const std::vector<Param> *params) override;
    int run(const sql::Translation &translation, const std::vector<Param> *params) override;
    void interrupt() override;

    pg_conn *handle() const { return m_conn; }
    QString sessionUser() const;

    // For the cursor: the Oracle-style error of a failed result (marks the
    // connection lost when the server has gone), and the end of its stream.
    Error failure(const pg_result *result);
    void streamEnded(PostgresCursor *cursor);
    // Waits until the next result can be read without blocking, calling the
    // progress hook meanwhile; when it asks to stop, the statement is
    // cancelled on the server and its result is ORA-01013.
    void awaitResult();

private:
    struct Prepared {
        QByteArray name;
        std::vector<unsigned> parameterTypes;   // as the server inferred them
        std::vector<Column> columns;
        std::vector<unsigned> columnTypes;
    };
    struct Bound;

    void finishStream();
    Bound bind(const QStringList &names, const std::vector<Param> *params) const;
    const Prepared &prepare(const QString &sql, Bound &bound);
    void convertTexts(const Prepared &prepared, Bound &bound) const;
    int execute(const QString &sql, const QStringList &names, const std::vector<Param> *params);
    void exec(const char *sql);
    Error sendFailure();
    void applyLockTimeout();
    bool keepStandardStrings();

    pg_conn *m_conn = nullptr;
    pg_cancel *m_cancel = nullptr;   // made once: interrupt() may come from another thread
    StatementProgress m_progress;
    bool m_lost = false;
    QHash<QString, Prepared> m_prepared;
    int m_nextStatement = 0;
    int m_lockTimeout = -1;   // ms, as last set on the server
    PostgresCursor *m_streaming = nullptr;
};

} // namespace db
