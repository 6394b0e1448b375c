// The VEN111 report statements on SQLite and on PostgreSQL in one run, on
// the same generated data, at one or more sizes: the generator's rate on
// both, the statements' best warm times through the database layer (wall
// and CPU, the server's too), and the plans (EXPLAIN ANALYZE on PostgreSQL,
// EXPLAIN QUERY PLAN on SQLite) written beside the data and summarised.
//   hostdb-backends-bench --server "host=... port=... user=ADMIN" [--orders N[,N...]] [--empresa C]
//                         [--end-date DD/MM/YYYY] [--runs R] [--data DIR] [--reuse]
// 472,000 orders make about 1,000,000 commission movements.
// --data: where the SQLite files and the plans go (kept; default hostdb-bench).
// --reuse: time the data of an earlier run with the same --data and sizes
// (the server's norda_bench_N databases); what is missing is generated.
// The server should hold the data in its own buffers, as a production server
// does (shared_buffers=2GB for 5,000,000 movements; the default 128MB holds
// 1,000,000). The server's login must be allowed to create databases and roles; the
// bench creates the databases norda_bench_N (replaced) and the login "demo".
// CPU times of the server are read from /proc: only for a server on this machine.
#include "db/connection.h"
#include "db/database.h"
#include "db/query.h"
#include "db/session.h"
#include "hostdb/demo_data.h"
#include "hostdb/postgres.h"
#include "hostdb/schema.h"
#include "hostdb/server_connection.h"
#include "ven111/statements.h"

#include <QCoreApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <ctime>

#include <optional>
#include <unistd.h>

namespace {

// --- CPU clocks ------------------------------------------------------------------------

double processCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// utime + stime (+ cutime + cstime: the children it has reaped) of a process.
std::optional<double> procCpuSeconds(qint64 pid, bool withReapedChildren, qint64 *parent = nullptr)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray text = stat.readAll();
    const QList<QByteArray> f = text.mid(text.lastIndexOf(')') + 2).split(' ');   // f[0] is field 3
    if (f.size() < 15)
        return std::nullopt;
    if (parent)
        *parent = f[1].toLongLong();
    double ticks = f[11].toDouble() + f[12].toDouble();
    if (withReapedChildren)
        ticks += f[13].toDouble() + f[14].toDouble();
    return ticks / double(sysconf(_SC_CLK_TCK));
}

// The whole server: the postmaster with the backends it has reaped, and the
// processes still running under it (checkpointer, WAL writer, backends).
std::optional<double> serverCpuSeconds(qint64 postmaster)
{
    if (postmaster <= 0)
        return std::nullopt;
    std::optional<double> total = procCpuSeconds(postmaster, true);
    if (!total)
        return std::nullopt;
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList({QStringLiteral("[0-9]*")}, QDir::Dirs);
    for (const QString &p : pids) {
        qint64 parent = 0;
        const std::optional<double> own = procCpuSeconds(p.toLongLong(), false, &parent);
        if (own && parent == postmaster)
            *total += *own;
    }
    return total;
}

QString cpuText(std::optional<double> seconds)
{
    return seconds ? QString::number(*seconds, 'f', 2) : QStringLiteral("-");
}

// --- The server's administration -----------------------------------------------------------

// The administrator's connection to a database of the server.
class Admin : public hostdb::ServerConnection {
public:
    Admin(const QString &server, const QString &database)
        : ServerConnection(server + QStringLiteral(" dbname=") + database, "hostdb-backends-bench")
    {
    }
};

qint64 postmasterPid(const Admin &admin)
{
    QFile pidFile(admin.value(QStringLiteral("SELECT setting FROM pg_settings WHERE name = 'data_directory'")) +
                  QStringLiteral("/postmaster.pid"));
    return pidFile.open(QIODevice::ReadOnly) ? pidFile.readLine().trimmed().toLongLong() : 0;
}

// --- Timing the statements -------------------------------------------------------------------

struct Period {
    double company;
    QDate from, to;
};

void bindReport(db::Query &q, const Period &p)
{
    q.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(p.company);
    q.paramByName(QStringLiteral("codigo_representante")).setAsFloat(0);
    q.paramByName(QStringLiteral("data_inicial")).setAsDate(p.from);
    q.paramByName(QStringLiteral("data_final")).setAsDate(p.to);
    q.paramByName(QStringLiteral("filtrar_equipe")).setAsInteger(0);
}

struct Timing {
    double wall = 1e9;
    double cpu = 0;                  // this process
    std::optional<double> server;    // the server's backend
    int rows = 0;
};

Timing best(const QString &sql, int runs, const Period &period, qint64 backendPid)
{
    Timing t;
    for (int r = 0; r < runs; ++r) {
        db::Query q;
        q.setSql(sql);
        bindReport(q, period);
        const std::optional<double> server0 = backendPid ? procCpuSeconds(backendPid, false) : std::nullopt;
        const double cpu0 = processCpuSeconds();
        QElapsedTimer timer;
        timer.start();
        q.open();
        const int rows = q.recordCount();
        const double wall = timer.nsecsElapsed() / 1e9;
        if (wall < t.wall) {
            t.wall = wall;
            t.cpu = processCpuSeconds() - cpu0;
            const std::optional<double> server1 = backendPid ? procCpuSeconds(backendPid, false) : std::nullopt;
            t.server = server0 && server1 ? std::optional<double>(*server1 - *server0) : std::nullopt;
            t.rows = rows;
        }
    }
    return t;
}

QStringList plan(const QString &prefix, const QString &sql, const Period &period)
{
    db::Query q;
    q.setSql(prefix + sql);
    bindReport(q, period);
    q.open();
    QStringList lines;
    for (q.first(); !q.eof(); q.next()) {
        QStringList cells;
        for (int c = 0; c < q.fieldCount(); ++c)
            cells << q.field(c).asString();
        lines << cells.join(QStringLiteral(" | "));
    }
    return lines;
}

// What says where a PostgreSQL plan spends its time: the scans of the tables
// that grow with the data, sorts that spill, and the total.
QStringList planSummary(const QStringList &lines)
{
    static const QRegularExpression growing(
        QStringLiteral("Scan.* on (conta_corrente_agente|pedido_faturado|pedido|pedido_comissao|titulo_receber)\\b"));
    static const QRegularExpression costs(QStringLiteral("\\(cost=[^)]*\\) "));
    QStringList key;
    for (const QString &line : lines) {
        if (line.contains(growing) || line.contains(QStringLiteral("Disk:")) ||
            line.contains(QStringLiteral("Execution Time")))
            key << QString(line).remove(costs).trimmed();
    }
    return key;
}

QString statement(const QString &name)
{
    return ven111::statementLines(name).join(u'\n');
}

struct Size {
    int orders = 0;
    qint64 movements = 0, companyMovements = 0;
    struct Backend {
        Timing report, summary;
    } sqlite, postgres;
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption serverOption(QStringLiteral("server"), QStringLiteral("libpq keywords of an admin login."),
                                          QStringLiteral("conninfo"));
    const QCommandLineOption ordersOption(QStringLiteral("orders"), QStringLiteral("Orders to generate, per size."),
                                          QStringLiteral("n[,n...]"), QStringLiteral("472000"));
    const QCommandLineOption companyOption(QStringLiteral("empresa"), QStringLiteral("Company."), QStringLiteral("c"),
                                           QStringLiteral("1"));
    const QCommandLineOption endDate(QStringLiteral("end-date"), QStringLiteral("Last day, DD/MM/YYYY."),
                                     QStringLiteral("date"), QStringLiteral("30/11/2026"));
    const QCommandLineOption runsOption(QStringLiteral("runs"), QStringLiteral("Warm runs per statement (best counts)."),
                                        QStringLiteral("r"), QStringLiteral("5"));
    const QCommandLineOption dataOption(QStringLiteral("data"), QStringLiteral("Folder for the SQLite files and plans."),
                                        QStringLiteral("dir"), QStringLiteral("hostdb-bench"));
    const QCommandLineOption reuse(QStringLiteral("reuse"), QStringLiteral("Use the data of an earlier run."));
    parser.addOptions({serverOption, ordersOption, companyOption, endDate, runsOption, dataOption, reuse});
    parser.process(app);
    const QString server = parser.value(serverOption);
    if (server.isEmpty())
        qFatal("--server is required (e.g. scripts/pg_cluster.sh start build/pg-bench shared_buffers=2GB;"
               " cat build/pg-bench/connection)");

    hostdb::DemoOptions options;
    options.endDate = QDate::fromString(parser.value(endDate), QStringLiteral("dd/MM/yyyy"));
    const Period period{parser.value(companyOption).toDouble(), options.endDate.addYears(-1).addDays(1),
                        options.endDate};
    const int runs = std::max(1, parser.value(runsOption).toInt());
    const QDir data(parser.value(dataOption));
    QDir().mkpath(data.path());
    std::vector<Size> sizes;
    for (const QString &n : parser.value(ordersOption).split(u',')) {
        Size size;
        size.orders = n.toInt();
        sizes.push_back(size);
    }

    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    Admin admin(server, QStringLiteral("postgres"));
    const qint64 postmaster = postmasterPid(admin);
    QString serverWithoutUser = server;
    serverWithoutUser.remove(QRegularExpression(QStringLiteral("\\s*user=\\S+")));
    const QString report = statement(QStringLiteral("q_relatorio")), summary = statement(QStringLiteral("q_resumo"));

    for (Size &size : sizes) {
        options.orders = size.orders;
        const QString file = data.filePath(QStringLiteral("ven111-%1.db").arg(size.orders));
        const QString database = QStringLiteral("norda_bench_%1").arg(size.orders);
        std::printf("\n== %d orders\n", size.orders);

        const bool haveSqlite = parser.isSet(reuse) && QFile::exists(file);
        const bool havePostgres =
            parser.isSet(reuse) &&
            admin.value(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = '%1'").arg(database)) == u"1";
        if (!haveSqlite) {
            QFile::remove(file);
            QElapsedTimer timer;
            timer.start();
            const double cpu0 = processCpuSeconds();
            hostdb::createDatabase(file);
            const hostdb::DemoCounts counts = hostdb::generateDemoData(file, options);
            const double wall = timer.nsecsElapsed() / 1e9, cpu = processCpuSeconds() - cpu0;
            const qint64 movements = counts.count(QStringLiteral("norda_fin.conta_corrente_agente"));
            std::printf("generator SQLite      %6.1f s wall, %5.1f s CPU          %8.0f movements/s (%lld rows)\n",
                        wall, cpu, movements / wall, static_cast<long long>(counts.total()));
        }
        if (!havePostgres) {
            admin.value(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(database));
            admin.value(QStringLiteral("CREATE DATABASE %1").arg(database));
            const std::optional<double> server0 = serverCpuSeconds(postmaster);
            const double cpu0 = processCpuSeconds();
            QElapsedTimer timer;
            timer.start();
            const hostdb::DemoCounts counts =
                hostdb::createPostgresDatabase(server + QStringLiteral(" dbname=") + database, options);
            const double wall = timer.nsecsElapsed() / 1e9, cpu = processCpuSeconds() - cpu0;
            QThread::msleep(300);   // the load's backend ends and is counted with the server's
            const std::optional<double> server1 = serverCpuSeconds(postmaster);
            const qint64 movements = counts.count(QStringLiteral("norda_fin.conta_corrente_agente"));
            std::printf("generator PostgreSQL  %6.1f s wall, %5.1f s CPU + server %s s  %8.0f movements/s"
                        " (COPY, keys and indexes after the load, VACUUM ANALYZE)\n",
                        wall, cpu, qPrintable(cpuText(server0 && server1 ? std::optional(*server1 - *server0)
                                                                         : std::nullopt)),
                        movements / wall);
            Admin(server, database)
                .value(QStringLiteral("DO $$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'demo')"
                                      " THEN CREATE ROLE demo LOGIN IN ROLE norda_user; END IF; END $$"));
        }

        const struct {
            const char *name, *driver;
            QString target, planPrefix;
            Size::Backend &result;
        } backends[] = {
            {"SQLite", "sqlite", file, QStringLiteral("EXPLAIN QUERY PLAN "), size.sqlite},
            {"PostgreSQL", "postgresql", serverWithoutUser + QStringLiteral(" dbname=") + database,
             QStringLiteral("EXPLAIN (ANALYZE, BUFFERS) "), size.postgres},
        };
        for (const auto &b : backends) {
            const bool server = QLatin1StringView(b.driver) == u"postgresql";
            db::Connection *c = db::Session::defaultSession().openConnection(QString::fromLatin1(b.driver), b.target,
                                                                             QStringLiteral("DEMO"));
            db::Database db(QStringLiteral("Data_Base"));
            db.adoptHandle(c);
            db::Query count;
            count.setSql(QStringLiteral("select count(*) n, sum(case when c.codigo_empresa = :e and c.data between :d1"
                                        " and :d2 then 1 else 0 end) empresa from norda_fin.conta_corrente_agente c"));
            count.paramByName(QStringLiteral("e")).setAsFloat(period.company);
            count.paramByName(QStringLiteral("d1")).setAsDate(period.from);
            count.paramByName(QStringLiteral("d2")).setAsDate(period.to);
            count.open();
            size.movements = count.field(0).asInteger();
            size.companyMovements = count.field(1).asInteger();
            qint64 backendPid = 0;
            if (server) {
                db::Query pid;
                pid.setSql(QStringLiteral("select pg_backend_pid() from dual"));
                pid.open();
                backendPid = pid.field(0).asInteger();
            }
            b.result.report = best(report, runs, period, backendPid);
            b.result.summary = best(summary, runs, period, backendPid);

            const QString planFile =
                data.filePath(QStringLiteral("plans-%1-%2.txt").arg(size.orders).arg(QLatin1StringView(b.driver)));
            QFile out(planFile);
            if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
                qFatal("cannot write %s", qPrintable(planFile));
            for (const auto &[title, sql] : {std::pair{"Q_Relatorio", report}, std::pair{"QResumo", summary}}) {
                const QStringList lines = plan(b.planPrefix, sql, period);
                out.write(QStringLiteral("%1%2\n%3\n\n").arg(b.planPrefix, QLatin1StringView(title), lines.join(u'\n')).toUtf8());
                if (server) {
                    std::printf("  plan %s on PostgreSQL (whole plan in %s):\n", title, qPrintable(planFile));
                    for (const QString &line : planSummary(lines))
                        std::printf("    %s\n", qPrintable(line));
                }
            }
            db.detachHandle();
            db::Session::defaultSession().closeConnection(c);
        }

        std::printf("%lld movements; company %g: %lld in %s..%s (%.1f%%)\n", static_cast<long long>(size.movements),
                    period.company, static_cast<long long>(size.companyMovements),
                    qPrintable(period.from.toString(Qt::ISODate)), qPrintable(period.to.toString(Qt::ISODate)),
                    100.0 * double(size.companyMovements) / double(std::max<qint64>(1, size.movements)));
        std::printf("best of %d warm runs   SQLite wall / CPU     PostgreSQL wall / CPU client + server   PG/SQLite\n",
                    runs);
        for (const auto &[title, s, p] : {std::tuple{"Q_Relatorio", size.sqlite.report, size.postgres.report},
                                          std::tuple{"QResumo    ", size.sqlite.summary, size.postgres.summary}}) {
            std::printf("  %s %4d rows  %6.3f / %6.3f s        %6.3f / %6.3f + %s s            %5.2fx\n", title,
                        p.rows, s.wall, s.cpu, p.wall, p.cpu, qPrintable(cpuText(p.server)), p.wall / s.wall);
        }
    }

    if (sizes.size() > 1) {
        const Size &a = sizes.front(), &b = sizes.back();
        std::printf("\ngrowth from %d to %d orders: movements %.2fx, the company's %.2fx\n", a.orders, b.orders,
                    double(b.movements) / double(a.movements),
                    double(b.companyMovements) / double(a.companyMovements));
        std::printf("  Q_Relatorio  SQLite %.2fx  PostgreSQL %.2fx\n", b.sqlite.report.wall / a.sqlite.report.wall,
                    b.postgres.report.wall / a.postgres.report.wall);
        std::printf("  QResumo      SQLite %.2fx  PostgreSQL %.2fx\n", b.sqlite.summary.wall / a.sqlite.summary.wall,
                    b.postgres.summary.wall / a.postgres.summary.wall);
    }
    return 0;
}
