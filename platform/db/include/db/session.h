#pragma once
#include "db/export.h"
#include <QString>
#include <memory>

namespace db {

class Connection;

// A session owns database handles. The process has one default session that
// the host and the plug-in share; handles of another session are refused.
// The driver for a database named on a command line or in a setting:
// "sqlite" for an existing file; "postgresql" for a libpq URI
// ("postgresql://...", "postgres://...") or a string of libpq keyword pairs
// ("host=... dbname=...", every key one libpq knows); "sqlite" for anything
// else, so a new file may be named "a=b.db". Throws db::Error (ORA-12154,
// passwords masked) for keyword pairs that name a libpq keyword but that
// libpq cannot read: a misspelt connection string is never a file name.
NORDADB_API QString driverForConnectString(const QString &connectString);

class NORDADB_API Session {
public:
    static Session &defaultSession();
    Session();
    ~Session();
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    // Existing: the database file must exist (a missing file is an error,
    // never a new empty database). Create: makes the file when it is missing.
    enum class OpenMode { Existing, Create };

    // driver "sqlite": connectString is the database file, user the database
    // user name the session reports (USER). driver "postgresql": connectString
    // is a libpq connection string ("host=... dbname=...") or a
    // "postgresql://" URI; user is the login when the string names none, and
    // USER is the server's session user. OpenMode applies to SQLite only.
    // Throws db::Error.
    Connection *openConnection(const QString &driver, const QString &connectString,
                               const QString &user, OpenMode mode = OpenMode::Existing);
    void closeConnection(Connection *handle);
    bool owns(const Connection *handle) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace db
