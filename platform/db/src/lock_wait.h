#pragma once
#include <chrono>

namespace db {

// A connection's wait for another program's lock on its SQLite file.
struct LockWaitState {
    bool waitingForLock = false;
    std::chrono::steady_clock::time_point lockWaitStarted;
};

// SQLite's busy handler for a connection (its LockWaitState): waits up to the
// lock timeout, telling the hook when the wait starts.
int waitForLock(void *lockWaitState, int attempt);

// Around every call that may wait for a lock: tells the hook that the wait
// ended, when there was one.
class LockWaitScope {
public:
    explicit LockWaitScope(LockWaitState &connection) : m_connection(connection) {}
    ~LockWaitScope();
    LockWaitScope(const LockWaitScope &) = delete;
    LockWaitScope &operator=(const LockWaitScope &) = delete;

private:
    LockWaitState &m_connection;
};

} // namespace db
