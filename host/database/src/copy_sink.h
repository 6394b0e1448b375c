#pragma once
#include "row_writer.h"

#include <QString>
#include <QStringList>
#include <vector>

struct pg_conn;

namespace hostdb {

// Rows into PostgreSQL tables through COPY: each INSERT of the generator
// becomes a COPY of its columns, buffered and sent in large pieces. The
// tables must take rows in any order (keys and triggers come after the load)
// and must have been made in the open transaction: the rows are written
// frozen (COPY FREEZE), so nothing rewrites their pages after the load.
class CopySink final : public RowSink {
public:
    explicit CopySink(pg_conn *server) : m_server(server) {}
    ~CopySink() override;
    std::unique_ptr<RowWriter> writer(const char *insertSql) override;

private:
    pg_conn *m_server;
};

// Sends COPY data for one table (used by the writers and by nothing else).
void copyRows(pg_conn *server, const QString &table, const QStringList &columns, const QByteArray &data);

} // namespace hostdb
