#pragma once
#include "db/connection.h"
#include <QByteArray>
#include <QMultiHash>
#include <QString>
#include <chrono>
#include <functional>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace db {

struct Connection::Impl {
    Session *session = nullptr;
    sqlite3 *db = nullptr;
    QString path;
    QString user;         // upper case, as Oracle's USER
    QString lastError;

    // A wait for another program's lock (see lock_wait.h).
    bool waitingForLock = false;
    std::chrono::steady_clock::time_point lockWaitStarted;

    // Whoever holds the handle hears when it is closed under them.
    struct Listener {
        const void *owner;
        std::function<void()> closed;
    };
    std::vector<Listener> listeners;

    // Opens the file and prepares the connection (pragmas, functions, dual).
    void open(const QString &file, const QString &userName, bool create);
    void close();

    // Prepared statements are reused per connection: take one, give it back.
    sqlite3_stmt *acquire(const QString &sql);
    void release(sqlite3_stmt *statement);

    void addListener(const void *owner, std::function<void()> closed);
    void removeListener(const void *owner);

private:
    QMultiHash<QString, sqlite3_stmt *> m_idle;
};

} // namespace db
