/*
 * Lets a connection wait a bounded time for a SQLite lock and reports the wait to one process-wide
 * hook. waitForLock marks the connection's state on the first busy attempt, and the LockWaitScope
 * around the call clears the mark, so several lock waits inside one scope are reported as one.
 */
#include "lock_wait.h"
#include "db/lock_wait.h"
#include <algorithm>
#include <atomic>
#include <chrono>
#include <QtGlobal>
#include <sqlite3.h>

namespace db {

namespace {

std::atomic<LockWaitHook> g_hook{nullptr};
std::atomic<int> g_timeoutMs{10000};

void tellHook(bool waiting)
{
    // Loaded once, so that the hook cannot become null between the test and the call.
    if (const LockWaitHook hook = g_hook.load())
        hook(waiting);
}

} // namespace

void setLockWaitHook(LockWaitHook hook) { g_hook = hook; }
void setLockTimeout(int milliseconds) { g_timeoutMs = std::max(0, milliseconds); }
int lockTimeout() { return g_timeoutMs; }

int waitForLock(void *lockWaitState, int attempt)
{
    auto &c = *static_cast<LockWaitState *>(lockWaitState);
    const auto now = std::chrono::steady_clock::now();
    if (attempt == 0) {
        c.lockWaitStarted = now;
        if (!c.waitingForLock) {
            c.waitingForLock = true;
            tellHook(true);
        }
    }
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(now - c.lockWaitStarted).count();
    if (waited >= g_timeoutMs)
        return 0;   // SQLITE_BUSY: ORA-00054
    // Short sleeps first: most locks are held for a few milliseconds.
    static constexpr int kSleepMs[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
    const int step = kSleepMs[std::min<size_t>(size_t(attempt), std::size(kSleepMs) - 1)];
    // Does not sleep past the deadline: with 30 ms left, a 100 ms step becomes 30.
    sqlite3_sleep(int(std::min<qint64>(step, g_timeoutMs - waited)));
    return 1;
}

LockWaitScope::~LockWaitScope()
{
    if (m_connection.waitingForLock) {
        m_connection.waitingForLock = false;
        tellHook(false);
    }
}

} // namespace db
