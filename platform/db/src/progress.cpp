/*
 * Limits how often one process-wide hook is called while statements run, and remembers per
 * connection that the hook is running, so that a nested statement can be refused with ORA-03123.
 */
#include "progress.h"
#include "db/error.h"
#include "db/progress.h"
#include <atomic>

using namespace Qt::StringLiterals;

namespace db {

namespace {
std::atomic<StatementProgressHook> g_hook{nullptr};
} // namespace

void setStatementProgressHook(StatementProgressHook hook) { g_hook = hook; }

bool StatementProgress::mayGoOn()
{
    const StatementProgressHook hook = g_hook.load(std::memory_order_relaxed);
    if (!hook)
        return true;
    const auto now = std::chrono::steady_clock::now();
    // With the last call at 0 ms, asking at 30 ms returns true without the hook; asking at 60 ms
    // calls it.
    if (now - m_last < kProgressInterval)
        return true;
    m_last = now;
    m_insideHook = true;
    const bool goOn = hook();
    m_insideHook = false;
    return goOn;
}

void StatementProgress::refuseNestedStatement() const
{
    if (m_insideHook)
        throw Error(u"ORA-03123: operation would block (a statement is still running on this connection)"_s, 3123);
}

Error cancelledByUser()
{
    return Error(u"ORA-01013: user requested cancel of current operation"_s, 1013);
}

} // namespace db
