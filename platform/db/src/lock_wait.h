#pragma once
#include "connection_impl.h"

namespace db {

// SQLite's busy handler for a connection: waits up to the lock timeout,
// telling the hook when the wait starts.
int waitForLock(void *connectionImpl, int attempt);

// Around every call that may wait for a lock: tells the hook that the wait
// ended, when there was one.
class LockWaitScope {
public:
    explicit LockWaitScope(Connection::Impl &connection) : m_connection(connection) {}
    ~LockWaitScope();
    LockWaitScope(const LockWaitScope &) = delete;
    LockWaitScope &operator=(const LockWaitScope &) = delete;

private:
    Connection::Impl &m_connection;
};

} // namespace db
