#pragma once
#include "backend.h"
#include "lock_wait.h"
#include "progress.h"
#include <QMultiHash>

struct sqlite3;
struct sqlite3_stmt;

namespace db {

// The embedded backend: one SQLite database file per connection.
class SqliteBackend final : public Backend {
public:
    // Opens the file and prepares the connection (pragmas, functions, dual);
    // `user` (Oracle's USER) must outlive the backend.
    SqliteBackend(const QString &file, const QString *user, bool create);
    ~SqliteBackend() override;

    QString driver() const override;
    sql::Dialect dialect() const override { return sql::Dialect::Sqlite; }
    bool isOpen() const override { return m_db != nullptr; }
    void close() override;
    std::unique_ptr<Cursor> openCursor(const sql::Translation &translation, const std::vector<Param> *params) override;
    int run(const sql::Translation &translation, const std::vector<Param> *params) override;
    void interrupt() override;

    sqlite3 *handle() const { return m_db; }
    StatementProgress &progress() { return m_progress; }
    LockWaitState &lockWait() { return m_lockWait; }

    // Prepared statements are reused per connection: take one, give it back.
    sqlite3_stmt *acquire(const QString &sql);
    void release(sqlite3_stmt *statement);

private:
    sqlite3 *m_db = nullptr;
    LockWaitState m_lockWait;
    StatementProgress m_progress;
    bool m_guarded = false;   // a statement of the layer is being prepared
    QMultiHash<QString, sqlite3_stmt *> m_idle;
};

} // namespace db
