#pragma once
#include "backend.h"
#include "db/connection.h"
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace db {

struct Connection::Impl {
    Session *session = nullptr;
    QString user;         // upper case, as Oracle's USER
    QString lastError;
    std::unique_ptr<Backend> backend;

    // Whoever holds the handle hears when it is closed under them.
    struct Listener {
        const void *owner;
        std::function<void()> closed;
    };
    std::vector<Listener> listeners;

    // The open backend; throws ORA-03114 when the connection is closed.
    Backend &live();
    void close();

    void addListener(const void *owner, std::function<void()> closed);
    void removeListener(const void *owner);
};

} // namespace db
