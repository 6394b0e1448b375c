// The batch tool writes the same VEN111 report from PostgreSQL as from the
// embedded SQLite file, for the same demo data, and writes nothing to the
// server while doing it.
#include "batch_tool.h"
#include "testsupport/both_backends.h"
#include "testsupport/host_database.h"

#include "db/session.h"

#include <QFile>
#include <QThread>
#include <gtest/gtest.h>
#include <libpq-fe.h>

namespace {

using testsupport::Backend;
using testsupport::HostDatabase;
using ven111test::runBatchTool;
using ven111test::scratchPath;

// The two CSV files of one run as raw bytes and its PDF as extracted text, so PDFs are compared by
// their words and layout and not byte for byte.
struct Outputs {
    QByteArray rows, summary, pdfText;
};

// A file that cannot be opened reads as empty, which is why the tests also require more than one
// line break in rows.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// -layout keeps the placement of the columns, so shifted text shows up as a difference, and the
// final dash sends the text to standard output. The result is empty if pdftotext cannot be
// started.
QByteArray pdfText(const QString &pdf)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    process.waitForFinished(60000);
    return process.readAllStandardOutput();
}

// Runs the tool once as user DEMO and reads its three files back. tag names those files in the
// scratch directory, so each run needs a tag of its own to keep from sharing paths with another. A
// failed run is recorded as a test failure but does not stop the caller, which still gets whatever
// could be read.
Outputs report(const QString &database, const QString &tag, const QStringList &filters)
{
    const QString rows = scratchPath(tag + QStringLiteral(".csv"));
    const QString summary = scratchPath(tag + QStringLiteral("_resumo.csv"));
    const QString pdf = scratchPath(tag + QStringLiteral(".pdf"));
    const auto run = runBatchTool(QStringList{QStringLiteral("--db"), database, QStringLiteral("--user"),
                                              QStringLiteral("DEMO"), QStringLiteral("--csv"), rows,
                                              QStringLiteral("--resumo-csv"), summary, QStringLiteral("--pdf"), pdf}
                                  + filters);
    EXPECT_EQ(run.exitCode, 0) << run.errorText.toStdString();
    return {readFile(rows), readFile(summary), pdfText(pdf)};
}

class BatchOnBothBackends : public testing::Test {
protected:
    void SetUp() override
    {
        // Placed in SetUp so that a skip comes before a test body builds its databases.
        NORDA_SKIP_WITHOUT_SERVER(testsupport::Backend::Postgres);
    }
};

TEST_F(BatchOnBothBackends, ReportIsIdenticalRowForRowAndTotalForTotal)
{
    HostDatabase file({.orders = 1500, .seed = 11});
    // Must have the same order count and seed as the SQLite database, or the reports would differ
    // by their data and not by the backend.
    HostDatabase server({.orders = 1500, .seed = 11, .backend = Backend::Postgres});
    const QStringList cases[] = {
        {QStringLiteral("--empresa"), QStringLiteral("1"), QStringLiteral("--de"), QStringLiteral("01/12/2025"),
         QStringLiteral("--ate"), QStringLiteral("30/11/2026")},
        {QStringLiteral("--empresa"), QStringLiteral("2"), QStringLiteral("--de"), QStringLiteral("01/03/2026"),
         QStringLiteral("--ate"), QStringLiteral("31/08/2026"), QStringLiteral("--agente"), QStringLiteral("3")},
        {QStringLiteral("--empresa"), QStringLiteral("101"), QStringLiteral("--de"), QStringLiteral("01/12/2025"),
         QStringLiteral("--ate"), QStringLiteral("30/11/2026"), QStringLiteral("--equipes"), QStringLiteral("10,30")},
    };
    // Keeps the tags apart: the first case writes sqlite0.csv and postgresql0.csv, the second
    // sqlite1.csv and postgresql1.csv.
    int n = 0;
    for (const QStringList &filters : cases) {
        SCOPED_TRACE(filters.join(u' ').toStdString());
        const Outputs fromFile = report(file.path(), QStringLiteral("sqlite%1").arg(n), filters);
        const Outputs fromServer = report(server.path(), QStringLiteral("postgresql%1").arg(n), filters);
        ++n;
        // Two empty reports would also be equal, so the case must first prove that it selects
        // rows.
        ASSERT_GT(fromFile.rows.count('\n'), 1) << "the case shows no rows";
        EXPECT_EQ(fromServer.rows.toStdString(), fromFile.rows.toStdString());
        EXPECT_EQ(fromServer.summary.toStdString(), fromFile.summary.toStdString());
        EXPECT_EQ(fromServer.pdfText.toStdString(), fromFile.pdfText.toStdString());
    }
}

// Rows inserted, updated or deleted in the host's tables (the server's
// statistics; the sessions' temporary tables are not among them).
qint64 rowsWritten(const QString &database)
{
    // For a PostgreSQL host the path is a libpq connection string, so a user can be appended to
    // it.
    const QByteArray info = (database + QStringLiteral(" user=norda_admin")).toUtf8();
    PGconn *conn = PQconnectdb(info.constData());
    PGresult *r = PQexec(conn, "SELECT coalesce(sum(n_tup_ins + n_tup_upd + n_tup_del), 0) FROM pg_stat_user_tables"
                               " WHERE schemaname LIKE 'norda%'");
    // -1 marks a failed query. coalesce turns the sum over no tables into 0, so a failure cannot
    // be mistaken for an idle server.
    const qint64 rows = PQresultStatus(r) == PGRES_TUPLES_OK ? QByteArray(PQgetvalue(r, 0, 0)).toLongLong() : -1;
    PQclear(r);
    PQfinish(conn);
    return rows;
}

TEST_F(BatchOnBothBackends, ReportWritesNothingToTheServer)
{
    HostDatabase server({.orders = 300, .backend = Backend::Postgres});
    const qint64 before = rowsWritten(server.path());
    const Outputs out = report(server.path(), QStringLiteral("nothing_written"),
                               {QStringLiteral("--empresa"), QStringLiteral("1"), QStringLiteral("--de"),
                                QStringLiteral("01/12/2025"), QStringLiteral("--ate"), QStringLiteral("30/11/2026"),
                                QStringLiteral("--equipes"), QStringLiteral("10,20")});
    EXPECT_GT(out.rows.count('\n'), 1);
    // A session's statistics reach the server when it ends; the tool has ended.
    QThread::msleep(700);
    EXPECT_EQ(rowsWritten(server.path()), before);
    // The check sees writes: the fixture's own insert shows.
    server.insert(QStringLiteral("norda_fis.inconsistencia_pendente"),
                  {{QStringLiteral("codigo_empresa"), 1}, {QStringLiteral("data"), QDate(2026, 1, 2)}});
    // The fixture's session has to end before its insert is counted. One inserted row must then
    // raise the sum by exactly 1.
    db::Session::defaultSession().closeConnection(&server.connection());
    QThread::msleep(700);
    EXPECT_EQ(rowsWritten(server.path()), before + 1);
}

} // namespace
