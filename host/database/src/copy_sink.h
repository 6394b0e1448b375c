#pragma once
#include "row_writer.h"

#include <QString>
#include <QStringList>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

struct pg_conn;

namespace hostdb {

// Rows into PostgreSQL tables through COPY: each INSERT of the generator
// becomes a COPY of its columns, buffered and sent in large pieces. The
// tables must take rows in any order (keys and triggers come after the load)
// and must have been made in the open transaction: the rows are written
// frozen (COPY FREEZE), so nothing rewrites their pages after the load.
// The pieces go to the server from a thread of their own, so the server
// stores one piece while the generator makes the next; the connection
// belongs to that thread until finish().
class CopySink final : public RowSink {
public:
    explicit CopySink(pg_conn *server);
    ~CopySink() override;   // drops what is not sent yet
    std::unique_ptr<RowWriter> writer(const char *insertSql) override;
    // Waits until every piece is stored; throws the first failure.
    void finish();

    struct Piece {
        QString table;
        QStringList columns;
        QByteArray data;
    };
    void send(Piece piece);   // waits while the server is behind; throws the first failure

private:
    void run();

    pg_conn *m_server;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Piece> m_queue;
    bool m_busy = false;       // a piece is being sent
    bool m_stopping = false;
    std::exception_ptr m_failure;
    std::thread m_thread;
};

} // namespace hostdb
