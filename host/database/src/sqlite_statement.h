#pragma once
#include "row_writer.h"

#include <QByteArray>
#include <QtGlobal>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace hostdb {

// A prepared statement for bulk writing: bind by position (1-based), run,
// and it is ready for the next row. Throws std::runtime_error.
class SqliteStatement final : public RowWriter {
public:
    SqliteStatement(sqlite3 *db, const char *sql);
    ~SqliteStatement() override;
    SqliteStatement(const SqliteStatement &) = delete;
    SqliteStatement &operator=(const SqliteStatement &) = delete;

    using RowWriter::bind;
    RowWriter &bind(int index, qint64 value) override;
    RowWriter &bind(int index, double value) override;
    RowWriter &bind(int index, std::string_view utf8Text) override;
    RowWriter &bindBlob(int index, const QByteArray &bytes) override;
    RowWriter &bindNull(int index) override;
    void run() override;

    static void exec(sqlite3 *db, const char *sql);

private:
    void check(int rc) const;
    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
};

} // namespace hostdb

namespace hostdb {

// Rows into an open SQLite database, through prepared INSERTs.
class SqliteSink final : public RowSink {
public:
    explicit SqliteSink(sqlite3 *db) : m_db(db) {}
    std::unique_ptr<RowWriter> writer(const char *insertSql) override
    {
        return std::make_unique<SqliteStatement>(m_db, insertSql);
    }

private:
    sqlite3 *m_db;
};

} // namespace hostdb
