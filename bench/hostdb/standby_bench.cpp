// The VEN111 report on a streaming hot standby beside its primary, in one
// run on the same data: the report's statements through the database layer
// as the window sends them (key list of the chosen teams rebuilt, rows and
// summary read), best warm wall time on each.
//   hostdb-standby-bench --primary "host=... port=... user=ADMIN" --standby "host=... port=... user=ADMIN"
//                        [--orders N] [--empresa C] [--runs R] [--reuse]
// scripts/pg_cluster.sh start build/pg-primary shared_buffers=1GB;
// scripts/pg_cluster.sh standby build/pg-standby build/pg-primary (the standby
// takes the primary's settings). The bench creates the database
// norda_standby_bench on the primary (replaced; --reuse keeps an earlier one)
// and the login "demo", and waits until the standby has replayed them.
#include "db/connection.h"
#include "db/database.h"
#include "db/query.h"
#include "db/session.h"
#include "hostdb/demo_data.h"
#include "hostdb/postgres.h"
#include "hostdb/server_connection.h"
#include "ven111/commission_queries.h"

#include <QCoreApplication>
#include <QCommandLineParser>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QThread>
#include <algorithm>
#include <cstdio>

namespace {

const QString kDatabase = QStringLiteral("norda_standby_bench");

struct Timing {
    double wall = 1e9;   // s, best run
    int rows = 0, summaryRows = 0;
};

// One report as the window runs it: teams to key list 10, rows and summary read whole.
Timing best(const QString &connection, const ven111::Filters &filters, int runs)
{
    db::Connection *c = db::Session::defaultSession().openConnection(QStringLiteral("postgresql"), connection,
                                                                     QStringLiteral("DEMO"));
    Timing t;
    {
        db::Database alias(QStringLiteral("Data_Base"));
        alias.adoptHandle(c);
        for (int r = 0; r < runs + 1; ++r) {   // the first run warms the caches and the plans
            ven111::CommissionQueries queries;
            QElapsedTimer timer;
            timer.start();
            int rows = 0, summary = 0;
            try {
                queries.open(filters);
                rows = queries.Q_Relatorio().recordCount();
                summary = queries.QResumo().recordCount();
            } catch (const ven111::InvalidFilter &) {
                // no rows for these teams at this size: timed all the same
            }
            const double wall = timer.nsecsElapsed() / 1e9;
            if (r > 0 && wall < t.wall)
                t = {wall, rows, summary};
        }
        alias.detachHandle();
    }
    db::Session::defaultSession().closeConnection(c);
    return t;
}

QString withoutUser(const QString &server)
{
    return QString(server).remove(QRegularExpression(QStringLiteral("\\s*user=\\S+"))) + QStringLiteral(" dbname=")
           + kDatabase;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption primaryOption(QStringLiteral("primary"), QStringLiteral("libpq keywords of the primary's admin login."),
                                           QStringLiteral("conninfo"));
    const QCommandLineOption standbyOption(QStringLiteral("standby"), QStringLiteral("libpq keywords of the standby's admin login."),
                                           QStringLiteral("conninfo"));
    const QCommandLineOption ordersOption(QStringLiteral("orders"), QStringLiteral("Orders to generate."),
                                          QStringLiteral("n"), QStringLiteral("100000"));
    const QCommandLineOption companyOption(QStringLiteral("empresa"), QStringLiteral("Company."), QStringLiteral("c"),
                                           QStringLiteral("1"));
    const QCommandLineOption runsOption(QStringLiteral("runs"), QStringLiteral("Warm runs (best counts)."),
                                        QStringLiteral("r"), QStringLiteral("5"));
    const QCommandLineOption reuse(QStringLiteral("reuse"), QStringLiteral("Use the database of an earlier run."));
    parser.addOptions({primaryOption, standbyOption, ordersOption, companyOption, runsOption, reuse});
    parser.process(app);
    const QString primary = parser.value(primaryOption), standby = parser.value(standbyOption);
    if (primary.isEmpty() || standby.isEmpty())
        qFatal("--primary and --standby are required (see the comment at the top of standby_bench.cpp)");
    const int runs = std::max(1, parser.value(runsOption).toInt());
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    hostdb::DemoOptions options;
    options.orders = parser.value(ordersOption).toInt();
    hostdb::ServerConnection admin(primary + QStringLiteral(" dbname=postgres"), "hostdb-standby-bench");
    const bool have = parser.isSet(reuse)
                      && admin.value(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = '%1'").arg(kDatabase)) == u"1";
    if (!have) {
        admin.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(kDatabase));
        admin.exec(QStringLiteral("CREATE DATABASE %1").arg(kDatabase));
        QElapsedTimer timer;
        timer.start();
        hostdb::createPostgresDatabase(primary + QStringLiteral(" dbname=") + kDatabase, options);
        std::printf("generated %d orders on the primary in %.1f s\n", options.orders, timer.nsecsElapsed() / 1e9);
        hostdb::ServerConnection(primary + QStringLiteral(" dbname=") + kDatabase, "hostdb-standby-bench")
            .exec(QStringLiteral("DO $$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'demo')"
                                 " THEN CREATE ROLE demo LOGIN IN ROLE norda_user; END IF; END $$"));
    }
    {
        // The standby has everything once it has replayed the primary's last write.
        const QString written = admin.value(QStringLiteral("SELECT pg_current_wal_lsn()::text"));
        hostdb::ServerConnection replica(standby + QStringLiteral(" dbname=postgres"), "hostdb-standby-bench");
        QElapsedTimer timer;
        timer.start();
        const QDeadlineTimer deadline(600000);
        while (replica.value(QStringLiteral("SELECT pg_last_wal_replay_lsn() >= '%1'::pg_lsn").arg(written)) != u"t") {
            if (deadline.hasExpired())
                qFatal("the standby did not catch up within 10 minutes");
            QThread::msleep(50);
        }
        std::printf("standby caught up %.2f s after the load\n", timer.nsecsElapsed() / 1e9);
    }

    const QDate end(2026, 11, 30);
    const qint64 company = parser.value(companyOption).toLongLong();
    const struct {
        const char *name;
        ven111::Filters filters;
    } cases[] = {
        {"every team   ", {.company = company, .from = end.addYears(-1).addDays(1), .to = end, .teamText = {}}},
        {"teams 10, 30 ", {.company = company, .from = end.addYears(-1).addDays(1), .to = end, .teamText = QStringLiteral("10\n30")}},
    };
    std::printf("best of %d warm runs (key list, report rows and summary)   primary     standby   standby/primary\n", runs);
    for (const auto &c : cases) {
        const Timing p = best(withoutUser(primary), c.filters, runs);
        const Timing s = best(withoutUser(standby), c.filters, runs);
        if (p.rows != s.rows || p.summaryRows != s.summaryRows)
            qFatal("the standby's report differs: %d/%d rows against %d/%d", s.rows, s.summaryRows, p.rows, p.summaryRows);
        std::printf("  %s %6d rows %3d summary rows                  %7.3f s   %7.3f s   %5.2fx\n", c.name, p.rows,
                    p.summaryRows, p.wall, s.wall, s.wall / p.wall);
    }
    return 0;
}
