#pragma once
#include "db/export.h"
#include <QString>
#include <memory>

struct sqlite3;
struct pg_conn;

namespace db {

class Session;

// One open connection to a database: the "handle" that the host hands over.
// It belongs to the session that opened it and is closed only by that session.
class NORDADB_API Connection {
public:
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    Session &session() const;
    // The database user of the connection, upper case (Oracle's USER).
    QString user() const;
    // Runs one statement or PL/SQL block without a result set; throws db::Error.
    void execute(const QString &sql);
    QString lastError() const;
    // Stops the statement now running on the connection at the user's
    // request: it fails with ORA-01013 and the connection stays usable.
    // Callable from any thread (not while the connection is being closed);
    // nothing happens when no statement runs. A window stops its statements
    // through the progress hook instead (db/progress.h).
    void interrupt();

    // "sqlite" or "postgresql".
    QString driver() const;

    // Backend access for the layer itself and for the server extension:
    // null when the connection is of the other backend (or closed).
    sqlite3 *sqliteHandle() const;
    pg_conn *postgresHandle() const;

    // The layer's own state of the connection (opaque outside the layer).
    struct Impl;
    Impl &impl() const { return *d; }

private:
    friend class Session;
    friend class Query;
    explicit Connection(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> d;
};

} // namespace db
