// The database file under faults: the demo-data generator on a full disk or
// killed half-way keeps the previous database whole; a database file cut
// short while it is read gives an error, never a signal.
#include "testsupport/faults.h"
#include "testsupport/host_database.h"

#include "db/connection.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sqlite3.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using testsupport::fileContent;

namespace {

class DemoDbFaults : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!QFile::exists(tool()))
            GTEST_SKIP() << "tool not built";
        // The previous, good database.
        QProcess p;
        p.start(tool(), {u"--out"_s, target(), u"--orders"_s, u"40"_s, u"--end-date"_s, u"31/01/2026"_s});
        ASSERT_TRUE(p.waitForFinished(60000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        m_previous = fileContent(target());
    }
    static QString tool() { return qEnvironmentVariable("NORDA_BUILD_DIR") + u"/bin/ven111-demo-db"_s; }
    QString target() const { return m_dir.filePath(u"host.db"_s); }
    QStringList arguments() const { return {u"--out"_s, target(), u"--orders"_s, u"3000"_s}; }
    QStringList entries() const { return QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden); }

    QTemporaryDir m_dir;
    QByteArray m_previous;
};

TEST_F(DemoDbFaults, FullDiskKeepsThePreviousDatabase)
{
    QProcess p;
    testsupport::limitFileSize(p, 256 * 1024);
    p.start(tool(), arguments());
    ASSERT_TRUE(p.waitForFinished(120000));
    const QString error = QString::fromUtf8(p.readAllStandardError());
    EXPECT_NE(p.exitCode(), 0);
    EXPECT_TRUE(error.contains(target() + u" not written"_s) && error.contains(u"disk I/O error"_s))
        << error.toStdString();
    EXPECT_EQ(fileContent(target()), m_previous);
    EXPECT_EQ(entries(), QStringList{u"host.db"_s});
}

// A file size limit (ulimit -f) with its signal left as it is: an error
// with a message, and neither the temporary database nor its journal left.
TEST_F(DemoDbFaults, FileSizeLimitIsReportedNotASignal)
{
    QProcess p;
    p.setChildProcessModifier([] {
        std::signal(SIGXFSZ, SIG_DFL);
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 256 * 1024;
        setrlimit(RLIMIT_FSIZE, &limit);
    });
    p.start(tool(), arguments());
    ASSERT_TRUE(p.waitForFinished(120000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_TRUE(QString::fromUtf8(p.readAllStandardError()).contains(target() + u" not written"_s));
    EXPECT_EQ(fileContent(target()), m_previous);
    EXPECT_EQ(entries(), QStringList{u"host.db"_s});
}

// A connection string with one misspelt keyword is an error (its password
// masked), never a new database file named after it.
TEST_F(DemoDbFaults, MalformedConnectionStringIsAnErrorNotAFile)
{
    QProcess p;
    p.setWorkingDirectory(m_dir.path());
    p.start(tool(), {u"--out"_s, u"host=/nonexistent dbnme=norda password=Sec%zzret1"_s, u"--orders"_s, u"1"_s});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString error = QString::fromUtf8(p.readAllStandardError());
    EXPECT_EQ(p.exitCode(), 2) << error.toStdString();
    EXPECT_TRUE(error.contains(u"dbnme"_s)) << error.toStdString();
    EXPECT_FALSE(error.contains(u"zzret"_s)) << error.toStdString();
    EXPECT_EQ(entries(), QStringList{u"host.db"_s});
}

TEST_F(DemoDbFaults, KilledHalfWayKeepsThePreviousDatabase)
{
    QProcess p;
    p.start(tool(), arguments());
    ASSERT_TRUE(p.waitForStarted());
    QElapsedTimer clock;
    clock.start();
    bool killed = false;
    // Killed once the new database is being written: a new file shows, or the
    // final one changed.
    while (!killed && p.state() == QProcess::Running && clock.elapsed() < 60000) {
        if (entries().size() > 1 || QFileInfo(target()).size() != m_previous.size()) {
            QThread::msleep(20);
            ::kill(pid_t(p.processId()), SIGKILL);
            killed = true;
        }
        QThread::usleep(200);
    }
    p.waitForFinished();
    ASSERT_TRUE(killed) << "the generator finished before it could be killed";
    EXPECT_EQ(fileContent(target()), m_previous);
}

// A file cut short while a statement reads it (another program writing over
// it): read through a memory map, the missing pages would be SIGBUS and kill
// the host's process; read with plain reads, SQLite reports an error.
TEST(DatabaseFileCutShort, WhileAStatementReadsItGivesAnErrorNotASignal)
{
    EXPECT_EXIT(
        {
            testsupport::HostDatabase hdb({.orders = 400});
            sqlite3 *db = hdb.connection().sqliteHandle();
            sqlite3_stmt *stmt = nullptr;
            sqlite3_prepare_v2(db, "select * from norda_fin__conta_corrente_agente", -1, &stmt, nullptr);
            sqlite3_step(stmt);
            QFile::resize(hdb.path(), 8192);
            int rc = SQLITE_ROW;
            while (rc == SQLITE_ROW)
                rc = sqlite3_step(stmt);
            sqlite3_finalize(stmt);
            std::_Exit(rc == SQLITE_DONE ? 3 : 0);   // the rows that were gone came back: wrong
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
