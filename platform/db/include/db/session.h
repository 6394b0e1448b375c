#pragma once
#include "db/export.h"
#include <QString>
#include <memory>

namespace db {

class Connection;

// A session owns database handles. The process has one default session that
// the host and the plug-in share; handles of another session are refused.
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

    // driver: "sqlite"; connectString: the database file; user: the database
    // user name the session reports (USER). Throws db::Error.
    Connection *openConnection(const QString &driver, const QString &connectString,
                               const QString &user, OpenMode mode = OpenMode::Existing);
    void closeConnection(Connection *handle);
    bool owns(const Connection *handle) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace db
