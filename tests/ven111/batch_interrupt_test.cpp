// SIGINT and SIGTERM stop the batch tool in its longest step, the report's
// statement: it exits with 128 + the signal's number and a message, and
// leaves no file behind.
#include "batch_tool.h"
#include "commission_fixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

using namespace Qt::StringLiterals;

namespace {

// The hand-worked dataset with billed orders that take as long as one waits
// (a view that counts to four billion first).
class SlowReportDatabase : public testsupport::HostDatabase {
public:
    SlowReportDatabase()
        : HostDatabase(Options{.demoData = false, .user = u"ANA"_s})
    {
        ven111test::fillCommissions(*this);
        const QString view = u"norda_ven__v_pedidos_faturados"_s;
        static const QRegularExpression head(u"^CREATE VIEW \\S+ AS\\s"_s, QRegularExpression::CaseInsensitiveOption);
        QString body = scalar(u"select sql from sqlite_schema where name = '%1'"_s.arg(view)).toString();
        body.remove(head);
        executeAsOwner(u"DROP VIEW %1"_s.arg(view));
        executeAsOwner(u"CREATE VIEW %1 AS SELECT * FROM (%2) WHERE (WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL"
                       " SELECT i + 1 FROM n WHERE i < 4000000000) SELECT count(*) FROM n) > 0"_s.arg(view, body));
    }
};

TEST(BatchToolInterruption, AStopSignalEndsTheRunWithoutAnyFile)
{
    SlowReportDatabase database;
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        QTemporaryDir out;
        QProcess tool;
        tool.start(ven111test::buildDir() + u"/bin/ven111-report"_s,
                   {u"--db"_s, database.path(), u"--user"_s, u"ana"_s, u"--empresa"_s, u"1"_s, u"--de"_s,
                    u"01/03/2024"_s, u"--ate"_s, u"31/03/2024"_s, u"--pdf"_s, out.filePath(u"report.pdf"_s),
                    u"--xlsx"_s, out.filePath(u"report.xlsx"_s)});
        ASSERT_TRUE(tool.waitForStarted());
        // Connected: the report's statement comes next and runs until stopped.
        QByteArray printed;
        while (!printed.contains("Conectado") && tool.waitForReadyRead(30000))
            printed += tool.readAllStandardOutput();
        ASSERT_TRUE(printed.contains("Conectado")) << printed.toStdString();
        QThread::msleep(300);
        QElapsedTimer clock;
        clock.start();
        ::kill(pid_t(tool.processId()), signal);
        ASSERT_TRUE(tool.waitForFinished(30000));
        const qint64 stoppedAfter = clock.elapsed();
        EXPECT_LT(stoppedAfter, 10000);   // the statement alone runs for minutes
        EXPECT_EQ(tool.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(tool.exitCode(), 128 + signal);
        const QString errors = QString::fromUtf8(tool.readAllStandardError());
        EXPECT_TRUE(errors.contains(u"ven111-report: interrompido ("_s)) << errors.toStdString();
        EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
        RecordProperty(signal == SIGINT ? "sigint_stop_ms" : "sigterm_stop_ms", int(stoppedAfter));
    }
}

} // namespace
