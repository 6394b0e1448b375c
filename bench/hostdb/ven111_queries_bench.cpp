// Demo-data generator rate and the two VEN111 report statements on a large
// host database, through the database layer, with their query plans.
//   hostdb-ven111-bench [--orders N | --db FILE] [--empresa C] [--end-date DD/MM/YYYY] [--runs R]
#include "db/connection.h"
#include "db/database.h"
#include "db/query.h"
#include "db/session.h"
#include "hostdb/demo_data.h"
#include "hostdb/schema.h"
#include "ven111/statements.h"

#include <QCoreApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>

namespace {

// The texts the report sends, from the report library itself.
QString statement(const QString &name)
{
    return ven111::statementLines(name).join(u'\n');
}

// Binds the parameters the two report statements share. The timed runs and printPlan() both go
// through here, so a printed plan is for the same filter values as the timings above it. A
// parameter added to either statement has to be bound here too.
void bindReport(db::Query &q, double company, const QDate &from, const QDate &to)
{
    q.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(company);
    q.paramByName(QStringLiteral("codigo_representante")).setAsFloat(0);
    q.paramByName(QStringLiteral("data_inicial")).setAsDate(from);
    q.paramByName(QStringLiteral("data_final")).setAsDate(to);
    q.paramByName(QStringLiteral("filtrar_equipe")).setAsInteger(0);
}

// CPU time of the whole process, with the time of its threads added up. Only the difference of two
// calls means anything, and it can exceed the wall time when several threads work at once.
double cpuSeconds()
{
    return double(std::clock()) / CLOCKS_PER_SEC;
}

// Prints SQLite's plan as an indented tree. Each plan row carries its own id, the id of its parent
// (0 at the top level) and, in column 3, the text. Rows with (id, parent) of (2, 0), (5, 2) and
// (9, 5) get depths 0, 1 and 2 and so are indented by 0, 2 and 4 further spaces.
void printPlan(const QString &title, const QString &sql, double company, const QDate &from, const QDate &to)
{
    db::Query q;
    q.setSql(QStringLiteral("EXPLAIN QUERY PLAN ") + sql);
    bindReport(q, company, from, to);
    q.open();
    std::printf("\nEXPLAIN QUERY PLAN %s\n", qPrintable(title));
    std::map<qint64, int> depth;
    for (q.first(); !q.eof(); q.next()) {
        const qint64 id = q.field(0).asInteger(), parent = q.field(1).asInteger();
        // This needs a parent to arrive before its children: operator[] would enter an unknown
        // parent with depth 0 and its child would land at depth 1.
        const int d = parent == 0 ? 0 : depth[parent] + 1;
        depth[id] = d;
        std::printf("  %*s%s\n", d * 2, "", qPrintable(q.field(3).asString()));
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption orders(QStringLiteral("orders"), QStringLiteral("Orders to generate."),
                                    QStringLiteral("n"), QStringLiteral("480000"));
    const QCommandLineOption dbFile(QStringLiteral("db"), QStringLiteral("Existing database instead."),
                                    QStringLiteral("file"));
    const QCommandLineOption company(QStringLiteral("empresa"), QStringLiteral("Company."), QStringLiteral("c"),
                                     QStringLiteral("1"));
    const QCommandLineOption endDate(QStringLiteral("end-date"), QStringLiteral("Last day, DD/MM/YYYY."),
                                     QStringLiteral("date"), QStringLiteral("30/11/2026"));
    const QCommandLineOption runs(QStringLiteral("runs"), QStringLiteral("Runs per query."), QStringLiteral("r"),
                                  QStringLiteral("3"));
    parser.addOptions({orders, dbFile, company, endDate, runs});
    parser.process(app);

    const QDate to = QDate::fromString(parser.value(endDate), QStringLiteral("dd/MM/yyyy"));
    // Twelve months with both end days included: 30/11/2026 goes back to 30/11/2025, and one day
    // more gives 01/12/2025.
    const QDate from = to.addYears(-1).addDays(1);
    const double empresa = parser.value(company).toDouble();
    QTemporaryDir dir;
    QString path = parser.value(dbFile);
    // An existing database skips the whole generator step, so --orders has no effect together with
    // --db.
    if (path.isEmpty()) {
        path = dir.filePath(QStringLiteral("bench.db"));
        hostdb::DemoOptions options;
        options.orders = parser.value(orders).toInt();
        // The generator and the report period take the same last day, so --end-date moves both
        // together.
        options.endDate = to;
        QElapsedTimer timer;
        timer.start();
        // Both clocks cover creating the schema as well as generating the rows.
        const double cpu0 = cpuSeconds();
        hostdb::createDatabase(path);
        const hostdb::DemoCounts counts = hostdb::generateDemoData(path, options);
        const double wall = timer.elapsed() / 1000.0, cpu = cpuSeconds() - cpu0;
        const qint64 movements = counts.count(QStringLiteral("norda_fin.conta_corrente_agente"));
        std::printf("generator: %d orders, %lld rows, %lld commission movements in %.1f s wall, %.1f s CPU"
                    " (%.0f movements/s wall)\n",
                    options.orders, static_cast<long long>(counts.total()), static_cast<long long>(movements),
                    wall, cpu, movements / wall);
    }

    db::Connection *connection =
        db::Session::defaultSession().openConnection(QStringLiteral("sqlite"), path, QStringLiteral("DEMO"));
    {
        // The inner block ends the queries and the database object before closeConnection() below
        // takes the connection away.
        db::Database database(QStringLiteral("Data_Base"));
        database.adoptHandle(connection);
        // The number of movements in the period gives the scale for the timings that follow.
        // BETWEEN includes both bounds.
        db::Query count;
        count.setSql(QStringLiteral("select count(*) n from norda_fin.conta_corrente_agente c"
                                    " where c.codigo_empresa = :e and c.data between :d1 and :d2"));
        count.paramByName(QStringLiteral("e")).setAsFloat(empresa);
        count.paramByName(QStringLiteral("d1")).setAsDate(from);
        count.paramByName(QStringLiteral("d2")).setAsDate(to);
        count.open();
        std::printf("company %g, %s to %s: %lld movements in the period\n", empresa,
                    qPrintable(from.toString(QStringLiteral("dd/MM/yyyy"))),
                    qPrintable(to.toString(QStringLiteral("dd/MM/yyyy"))),
                    static_cast<long long>(count.field(0).asInteger()));

        const std::pair<QString, QString> statements[] = {
            {QStringLiteral("Q_Relatorio"), statement(QStringLiteral("q_relatorio"))},
            {QStringLiteral("QResumo"), statement(QStringLiteral("q_resumo"))},
        };
        // Text that is not a number converts to 0 and is raised to 1, so at least one run replaces
        // the 1e9 start values below.
        const int runCount = std::max(1, parser.value(runs).toInt());
        double bestTogether = 0;
        for (const auto &[name, sql] : statements) {
            double best = 1e9, bestCpu = 1e9;
            int rows = 0;
            for (int r = 0; r < runCount; ++r) {
                // Each run gets a new query, set up before the clock starts. Only open() and
                // recordCount() are timed.
                db::Query q;
                q.setSql(sql);
                bindReport(q, empresa, from, to);
                QElapsedTimer timer;
                timer.start();
                const double cpu0 = cpuSeconds();
                q.open();
                rows = q.recordCount();
                best = std::min(best, timer.elapsed() / 1000.0);
                // The two minimums are kept apart, so the wall and CPU figures printed may come
                // from different runs.
                bestCpu = std::min(bestCpu, cpuSeconds() - cpu0);
            }
            // The total adds up the best run of each statement and is not a run of its own: 0.400
            // s and 0.100 s give 0.500 s.
            bestTogether += best;
            std::printf("%-12s %5d rows  best of %d: %.3f s wall, %.3f s CPU\n", qPrintable(name), rows, runCount,
                        best, bestCpu);
        }
        std::printf("both together: %.3f s\n", bestTogether);
        // The plans come after all timings, so that explaining a statement cannot warm anything
        // for a timed run.
        for (const auto &[name, sql] : statements)
            printPlan(name, sql, empresa, from, to);
    }
    db::Session::defaultSession().closeConnection(connection);
    return 0;
}
