// Another program holding a lock on the database file: readers go on, a
// writer waits (the hook hears it) and then fails with a clear ORA-00054.
#include "db/connection.h"
#include "db/database.h"
#include "db/error.h"
#include "db/lock_wait.h"
#include "db/query.h"
#include "db/session.h"
#include "backend_database.h"
#include "scratch_database.h"
#include <libpq-fe.h>
#include <chrono>
#include <memory>
#include <sqlite3.h>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

std::vector<bool> g_waits;   // what the hook heard
void recordWait(bool waiting) { g_waits.push_back(waiting); }

// A second program's connection to the file, outside the layer.
class OtherProgram {
public:
    explicit OtherProgram(const QString &file)
    {
        sqlite3_open_v2(file.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr);
    }
    ~OtherProgram() { sqlite3_close(m_db); }
    int exec(const char *sql) { return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr); }

private:
    sqlite3 *m_db = nullptr;
};

class LockWait : public ScratchDatabase {
protected:
    void SetUp() override
    {
        ScratchDatabase::SetUp();
        run({u"create table t (x integer)"_s, u"insert into t values (1)"_s});
        g_waits.clear();
        db::setLockWaitHook(recordWait);
    }
    void TearDown() override
    {
        db::setLockWaitHook(nullptr);
        db::setLockTimeout(10000);
        ScratchDatabase::TearDown();
    }

    std::unique_ptr<db::Database> connect()
    {
        auto database = std::make_unique<db::Database>(u"Data_Base"_s);
        database->setParams({u"SERVER NAME="_s + file(), u"USER NAME=tester"_s});
        database->open();
        return database;
    }

    QString count()
    {
        db::Query q;
        q.setSql(u"select count(*) n from t"_s);
        q.open();
        return q.field(0).asString();
    }
};

TEST_F(LockWait, ReadersAndTempTablesDoNotWaitForAnotherProgramsWrite)
{
    const auto database = connect();
    OtherProgram other(file());
    ASSERT_EQ(other.exec("BEGIN EXCLUSIVE; INSERT INTO t VALUES (2)"), SQLITE_OK);
    EXPECT_EQ(count(), u"1"_s);   // the committed rows, at once
    database->handle()->execute(u"create temp table scratch (x integer)"_s);
    database->handle()->execute(u"insert into scratch values (1)"_s);
    EXPECT_TRUE(g_waits.empty());
    ASSERT_EQ(other.exec("COMMIT"), SQLITE_OK);
    EXPECT_EQ(count(), u"2"_s);
}

TEST_F(LockWait, AWriterWaitsWithTheHookToldAndGoesOnWhenTheLockEnds)
{
    const auto database = connect();
    OtherProgram other(file());
    ASSERT_EQ(other.exec("BEGIN IMMEDIATE; INSERT INTO t VALUES (2)"), SQLITE_OK);
    std::thread release([&other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        other.exec("COMMIT");
    });
    database->handle()->execute(u"insert into t values (3)"_s);
    release.join();
    EXPECT_EQ(g_waits, (std::vector<bool>{true, false}));
    EXPECT_EQ(count(), u"3"_s);
}

TEST_F(LockWait, ALockHeldPastTheTimeoutIsOra00054)
{
    db::setLockTimeout(200);
    const auto database = connect();
    OtherProgram other(file());
    ASSERT_EQ(other.exec("BEGIN IMMEDIATE; INSERT INTO t VALUES (2)"), SQLITE_OK);
    try {
        database->handle()->execute(u"insert into t values (3)"_s);
        ADD_FAILURE() << "no error";
    } catch (const db::Error &e) {
        EXPECT_EQ(e.oraCode(), 54) << e.message().toStdString();
    }
    EXPECT_EQ(g_waits, (std::vector<bool>{true, false}));
}

TEST_F(LockWait, OpeningAFileLockedByAnotherProgramSaysSo)
{
    // A file in rollback-journal mode, held exclusively while it is written.
    const QString locked = file() + u".rollback"_s;
    sqlite3 *raw = nullptr;
    sqlite3_open(locked.toUtf8().constData(), &raw);
    sqlite3_exec(raw, "CREATE TABLE t (x integer); BEGIN EXCLUSIVE; INSERT INTO t VALUES (1)", nullptr, nullptr, nullptr);
    db::setLockTimeout(200);
    try {
        db::Session::defaultSession().openConnection(u"sqlite"_s, locked, u"tester"_s);
        ADD_FAILURE() << "opened";
    } catch (const db::Error &e) {
        EXPECT_EQ(e.oraCode(), 54) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(locked) && e.message().contains(u"locked by another program"_s))
            << e.message().toStdString();
    }
    sqlite3_close(raw);
}

// The same on the server: another session's row lock is waited for up to
// the lock timeout, then ORA-00054 (the server alone would wait for ever);
// readers never wait. The server says nothing while it waits, so the hook
// (the wait cursor) hears nothing on this backend.
class ServerLockWait : public BackendDatabase {};

TEST_P(ServerLockWait, ARowLockHeldPastTheTimeoutIsOra00054AndReadersGoOn)
{
    run({u"create table t (x integer)"_s, u"insert into t values (1)"_s});
    PGconn *other = PQconnectdb((serverDatabase() + u" user=norda_admin"_s).toUtf8().constData());
    ASSERT_EQ(PQstatus(other), CONNECTION_OK) << PQerrorMessage(other);
    PQclear(PQexec(other, "BEGIN; UPDATE tester.t SET x = 2"));   // the login's own schema
    db::setLockTimeout(200);
    db::Query q;
    q.setSql(u"select x from t"_s);
    q.open();
    EXPECT_EQ(q.field(0).asString(), u"1"_s) << "the committed row, at once";
    q.close();
    try {
        run({u"update t set x = 3"_s});
        ADD_FAILURE() << "no error";
    } catch (const db::Error &e) {
        EXPECT_EQ(e.oraCode(), 54) << e.message().toStdString();
    }
    PQclear(PQexec(other, "COMMIT"));
    run({u"update t set x = 3"_s});   // usable, and the lock is gone
    PQfinish(other);
    db::setLockTimeout(10000);
}

INSTANTIATE_TEST_SUITE_P(Server, ServerLockWait, ::testing::Values(testsupport::Backend::Postgres),
                         [](const auto &) { return std::string("postgresql"); });

} // namespace
