// A statement stopped at the user's request, on both backends: through the
// progress hook (how a window stops it) and through Connection::interrupt
// from another thread. It fails with ORA-01013 long before it would have
// ended, and the connection serves the next statement.
#include "db/connection.h"
#include "db/database.h"
#include "db/error.h"
#include "db/progress.h"
#include "db/query.h"
#include "backend_database.h"

#include <QElapsedTimer>

#include <atomic>
#include <chrono>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// Ten billion rows to count: hours of work, whichever the backend.
const QString kEndlessCount = u"select count(*) from t a, t b, t c, t d, t e"_s;
constexpr qint64 kStopLimitMs = 10000;   // far below the statement's own time

// The hook says stop at its stopAtCall-th call: a count, not a time, so a slow
// or loaded machine changes when it stops, not whether the test holds.
struct HookState {
    QElapsedTimer sinceStart;
    int calls = 0;
    int stopAtCall = 0;
    qint64 stopSaidAtMs = 0;
    std::optional<int> nestedError;   // ORA code of a statement tried from inside the hook
};
HookState *g_state = nullptr;

bool stopAfterAFewCalls()
{
    ++g_state->calls;
    if (!g_state->nestedError) {
        try {
            db::Query nested;
            nested.setSql(u"select 1 from dual"_s);
            nested.open();
            g_state->nestedError = 0;
        } catch (const db::Error &error) {
            g_state->nestedError = error.oraCode();
        }
    }
    if (g_state->calls < g_state->stopAtCall)
        return true;
    g_state->stopSaidAtMs = g_state->sinceStart.elapsed();
    return false;
}

class StatementInterrupt : public BackendDatabase {
protected:
    void SetUp() override
    {
        BackendDatabase::SetUp();
        if (IsSkipped())
            return;
        QStringList rows = {u"create table t (x integer)"_s};
        for (int i = 0; i < 100; ++i)
            rows << u"insert into t values (%1)"_s.arg(i);
        run(rows);
    }
    void TearDown() override
    {
        db::setStatementProgressHook(nullptr);
        g_state = nullptr;
        BackendDatabase::TearDown();
    }

    // The connection answers again, with the right result.
    void expectNextStatementWorks()
    {
        db::Query next;
        next.setSql(u"select count(*) from t"_s);
        next.open();
        EXPECT_EQ(next.field(0).asInteger(), 100);
    }
};

TEST_P(StatementInterrupt, TheProgressHookStopsTheStatementAndRefusesStatementsInside)
{
    HookState state;
    state.stopAtCall = 4;
    g_state = &state;
    db::setStatementProgressHook(stopAfterAFewCalls);
    db::Query endless;
    endless.setSql(kEndlessCount);
    state.sinceStart.start();
    try {
        endless.open();
        FAIL() << "the statement ended by itself";
    } catch (const db::Error &error) {
        EXPECT_EQ(error.oraCode(), 1013) << error.message().toStdString();
        EXPECT_EQ(error.message(), u"ORA-01013: user requested cancel of current operation"_s);
    }
    const qint64 stoppedAfter = state.sinceStart.elapsed() - state.stopSaidAtMs;
    RecordProperty("stop_ms", int(stoppedAfter));
    EXPECT_LT(stoppedAfter, kStopLimitMs);
    EXPECT_EQ(state.calls, 4);   // called again and again while it ran, never after it said stop
    EXPECT_EQ(state.nestedError, 3123);
    EXPECT_FALSE(endless.active());

    db::setStatementProgressHook(nullptr);
    expectNextStatementWorks();
}

TEST_P(StatementInterrupt, InterruptFromAnotherThreadStopsTheStatement)
{
    database->open();
    db::Connection *connection = database->handle();
    ASSERT_NE(connection, nullptr);
    std::atomic<bool> done = false;
    QElapsedTimer clock;
    clock.start();
    std::thread user([&] {
        // Again and again: the first may come before the statement starts.
        while (!done) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            if (!done)
                connection->interrupt();
        }
    });
    db::Query endless;
    endless.setSql(kEndlessCount);
    int code = 0;
    try {
        endless.open();
    } catch (const db::Error &error) {
        code = error.oraCode();
    }
    done = true;
    user.join();
    EXPECT_EQ(code, 1013);
    EXPECT_LT(clock.elapsed(), kStopLimitMs);
    expectNextStatementWorks();
}

NORDA_INSTANTIATE_ON_BOTH_BACKENDS(StatementInterrupt);

} // namespace
