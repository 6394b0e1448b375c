// The VEN111 report statements on SQLite and on PostgreSQL in one run, on
// the same generated data: the generator's rate on both, the statements'
// best times through the database layer, and the plans (EXPLAIN ANALYZE on
// PostgreSQL, EXPLAIN QUERY PLAN on SQLite).
//   hostdb-backends-bench --server "host=... port=... user=ADMIN" [--orders N] [--empresa C]
//                         [--end-date DD/MM/YYYY] [--runs R] [--reuse]
// --reuse: time the statements on the databases of an earlier run (the
// server's norda_bench; SQLite only when --sqlite FILE names one).
// The server's login must be allowed to create databases and roles; the
// bench creates the database "norda_bench" (replaced) and the login "demo".
#include "db/connection.h"
#include "db/database.h"
#include "db/query.h"
#include "db/session.h"
#include "hostdb/demo_data.h"
#include "hostdb/postgres.h"
#include "hostdb/schema.h"
#include "ven111/statements.h"

#include <QCoreApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <libpq-fe.h>

namespace {

void admin(const QString &server, const QString &database, const QString &sql)
{
    PGconn *c = PQconnectdb((server + QStringLiteral(" dbname=") + database).toUtf8().constData());
    PGresult *r = PQexec(c, sql.toUtf8().constData());
    if (PQresultStatus(r) != PGRES_COMMAND_OK && PQresultStatus(r) != PGRES_TUPLES_OK)
        std::fprintf(stderr, "%s: %s", qPrintable(sql), PQresultErrorMessage(r));
    PQclear(r);
    PQfinish(c);
}

void bindReport(db::Query &q, double company, const QDate &from, const QDate &to)
{
    q.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(company);
    q.paramByName(QStringLiteral("codigo_representante")).setAsFloat(0);
    q.paramByName(QStringLiteral("data_inicial")).setAsDate(from);
    q.paramByName(QStringLiteral("data_final")).setAsDate(to);
    q.paramByName(QStringLiteral("filtrar_equipe")).setAsInteger(0);
}

QString statement(const QString &name)
{
    return ven111::statementLines(name).join(u'\n');
}

struct Timing {
    double seconds = 0;
    int rows = 0;
};

Timing best(const QString &sql, int runs, double company, const QDate &from, const QDate &to)
{
    Timing t{1e9, 0};
    for (int r = 0; r < runs; ++r) {
        db::Query q;
        q.setSql(sql);
        bindReport(q, company, from, to);
        QElapsedTimer timer;
        timer.start();
        q.open();
        t.rows = q.recordCount();
        t.seconds = std::min(t.seconds, timer.elapsed() / 1000.0);
    }
    return t;
}

void printPlan(const char *title, const QString &prefix, const QString &sql, double company, const QDate &from,
               const QDate &to)
{
    db::Query q;
    q.setSql(prefix + sql);
    bindReport(q, company, from, to);
    q.open();
    std::printf("\n%s%s\n", qPrintable(prefix), title);
    for (q.first(); !q.eof(); q.next()) {
        QStringList cells;
        for (int c = 0; c < q.fieldCount(); ++c)
            cells << q.field(c).asString();
        std::printf("  %s\n", qPrintable(cells.join(QStringLiteral(" | "))));
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption serverOption(QStringLiteral("server"), QStringLiteral("libpq keywords of an admin login."),
                                          QStringLiteral("conninfo"));
    const QCommandLineOption orders(QStringLiteral("orders"), QStringLiteral("Orders to generate."),
                                    QStringLiteral("n"), QStringLiteral("472000"));
    const QCommandLineOption company(QStringLiteral("empresa"), QStringLiteral("Company."), QStringLiteral("c"),
                                     QStringLiteral("1"));
    const QCommandLineOption endDate(QStringLiteral("end-date"), QStringLiteral("Last day, DD/MM/YYYY."),
                                     QStringLiteral("date"), QStringLiteral("30/11/2026"));
    const QCommandLineOption runs(QStringLiteral("runs"), QStringLiteral("Runs per query."), QStringLiteral("r"),
                                  QStringLiteral("3"));
    const QCommandLineOption reuse(QStringLiteral("reuse"), QStringLiteral("Use the data of an earlier run."));
    const QCommandLineOption sqliteFile(QStringLiteral("sqlite"), QStringLiteral("SQLite file (kept)."),
                                        QStringLiteral("file"));
    parser.addOptions({serverOption, orders, company, endDate, runs, reuse, sqliteFile});
    parser.process(app);
    const QString server = parser.value(serverOption);
    if (server.isEmpty())
        qFatal("--server is required (e.g. scripts/pg_cluster.sh start build/pg-bench; cat build/pg-bench/connection)");

    hostdb::DemoOptions options;
    options.orders = parser.value(orders).toInt();
    options.endDate = QDate::fromString(parser.value(endDate), QStringLiteral("dd/MM/yyyy"));
    const QDate to = options.endDate, from = to.addYears(-1).addDays(1);
    const double empresa = parser.value(company).toDouble();
    const int runCount = std::max(1, parser.value(runs).toInt());

    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QTemporaryDir dir;
    const QString file = parser.isSet(sqliteFile) ? parser.value(sqliteFile) : dir.filePath(QStringLiteral("bench.db"));
    QElapsedTimer timer;
    timer.start();
    if (!parser.isSet(reuse)) {
    hostdb::createDatabase(file);
    const hostdb::DemoCounts counts = hostdb::generateDemoData(file, options);
    const double sqliteSeconds = timer.elapsed() / 1000.0;
    const qint64 movements = counts.count(QStringLiteral("norda_fin.conta_corrente_agente"));

    admin(server, QStringLiteral("postgres"), QStringLiteral("DROP DATABASE IF EXISTS norda_bench WITH (FORCE)"));
    admin(server, QStringLiteral("postgres"), QStringLiteral("CREATE DATABASE norda_bench"));
    timer.restart();
    hostdb::createPostgresDatabase(server + QStringLiteral(" dbname=norda_bench"), options);
    const double postgresSeconds = timer.elapsed() / 1000.0;
    admin(server, QStringLiteral("norda_bench"),
          QStringLiteral("DO $$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'demo') THEN"
                         " CREATE ROLE demo LOGIN IN ROLE norda_user; END IF; END $$"));
    std::printf("generator: %d orders, %lld rows, %lld commission movements\n", options.orders,
                static_cast<long long>(counts.total()), static_cast<long long>(movements));
    std::printf("  SQLite      %.1f s (%.0f movements/s)\n", sqliteSeconds, movements / sqliteSeconds);
    std::printf("  PostgreSQL  %.1f s (%.0f movements/s, COPY, keys and indexes after the load, ANALYZE)\n",
                postgresSeconds, movements / postgresSeconds);
    }

    QString serverWithoutUser = server;
    serverWithoutUser.remove(QRegularExpression(QStringLiteral("\\s*user=\\S+")));
    const struct {
        const char *name, *driver;
        QString target;
        QString planPrefix;
    } backends[] = {
        {"SQLite", "sqlite", file, QStringLiteral("EXPLAIN QUERY PLAN ")},
        {"PostgreSQL", "postgresql", serverWithoutUser + QStringLiteral(" dbname=norda_bench"),
         QStringLiteral("EXPLAIN (ANALYZE, BUFFERS) ")},
    };
    const QString report = statement(QStringLiteral("q_relatorio")), summary = statement(QStringLiteral("q_resumo"));
    for (const auto &b : backends) {
        if (parser.isSet(reuse) && !parser.isSet(sqliteFile) && QString::fromLatin1(b.driver) == u"sqlite")
            continue;
        db::Connection *c = db::Session::defaultSession().openConnection(QString::fromLatin1(b.driver), b.target,
                                                                         QStringLiteral("DEMO"));
        db::Database database(QStringLiteral("Data_Base"));
        database.adoptHandle(c);
        db::Query count;
        count.setSql(QStringLiteral("select count(*) n from norda_fin.conta_corrente_agente c"
                                    " where c.codigo_empresa = :e and c.data between :d1 and :d2"));
        count.paramByName(QStringLiteral("e")).setAsFloat(empresa);
        count.paramByName(QStringLiteral("d1")).setAsDate(from);
        count.paramByName(QStringLiteral("d2")).setAsDate(to);
        count.open();
        const Timing r = best(report, runCount, empresa, from, to);
        const Timing s = best(summary, runCount, empresa, from, to);
        std::printf("\n%s: company %g has %lld movements in %s..%s\n", b.name, empresa,
                    static_cast<long long>(count.field(0).asInteger()), qPrintable(from.toString(Qt::ISODate)),
                    qPrintable(to.toString(Qt::ISODate)));
        std::printf("  Q_Relatorio %5d rows  best of %d: %.3f s\n", r.rows, runCount, r.seconds);
        std::printf("  QResumo     %5d rows  best of %d: %.3f s\n", s.rows, runCount, s.seconds);
        std::printf("  both        %.3f s\n", r.seconds + s.seconds);
        printPlan("Q_Relatorio", b.planPrefix, report, empresa, from, to);
        printPlan("QResumo", b.planPrefix, summary, empresa, from, to);
        database.detachHandle();
        db::Session::defaultSession().closeConnection(c);
    }
    return 0;
}
