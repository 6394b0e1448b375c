// A statement waiting for another program's lock shows the wait cursor.
#include "qtapp.h"
#include "ui/application.h"

#include <db/connection.h>
#include <db/session.h>

#include <QCursor>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// A second connection, opened directly through SQLite on the same file, holds the write lock when
// the insert starts. A helper thread looks at the cursor after 300 ms and then commits, which lets
// the insert go through.
TEST(LockWaitCursor, ShowsWhileAStatementWaitsForAnotherProgram)
{
    ensureTestApplication();
    ui::Application::instance().ensureGuiApplication();
    QTemporaryDir dir;
    const QString file = dir.filePath(u"locked.db"_s);
    auto &session = db::Session::defaultSession();
    db::Connection *c = session.openConnection(u"sqlite"_s, file, u"tester"_s, db::Session::OpenMode::Create);
    c->execute(u"create table t (x integer)"_s);

    sqlite3 *other = nullptr;
    sqlite3_open(file.toUtf8().constData(), &other);
    // BEGIN IMMEDIATE takes the write lock at once and keeps it until the thread's COMMIT.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; INSERT INTO t VALUES (1)", nullptr, nullptr, nullptr), SQLITE_OK);
    // -1 means the thread never looked, -2 that it found no override cursor.
    std::atomic<int> shapeDuringWait{-1};
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // The GUI thread sleeps inside the wait: its cursor is settled.
        const QCursor *cursor = QGuiApplication::overrideCursor();
        shapeDuringWait = cursor ? int(cursor->shape()) : -2;
        sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    });
    c->execute(u"insert into t values (2)"_s);
    // The thread uses other and writes shapeDuringWait, so it must end before one is closed and
    // the other checked.
    release.join();
    sqlite3_close(other);
    session.closeConnection(c);

    EXPECT_EQ(shapeDuringWait, int(Qt::WaitCursor));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);   // restored when the wait ended
}

} // namespace
