// The VEN111 report statements on SQLite and on PostgreSQL in one run, on
// the same generated data, at one or more sizes, against the physical anchor
// of each engine: one bare full-scan aggregate of the movements
// ("select count(*), sum(valor) ..."). In-process, through the database
// layer, on one connection per backend: rounds of anchor, the report (its
// rows, and the summary per price table computed from them, as the library
// makes it; --summary-statement runs the summary's own statement instead) for
// the company's period, the same for its last month and for the year of a
// small company (the data give it a tenth of an equal share of the orders),
// interleaved; the medians and their ratios are printed, with the load of
// the machine. Also
// the generator's rate on both and the plans (EXPLAIN ANALYZE on PostgreSQL,
// EXPLAIN QUERY PLAN on SQLite), written beside the data and summarised.
//   hostdb-backends-bench --server "host=... port=... user=ADMIN" [--orders N[,N...]] [--empresa C]
//                         [--end-date DD/MM/YYYY] [--runs R] [--data DIR] [--reuse] [--sqlite-only] [--sql DIR]
//                         [--summary-statement] [--small-company C]
// 472,000 orders make about 1,000,000 commission movements.
// --data: where the SQLite files and the plans go (kept; default hostdb-bench).
// --reuse: time the data of an earlier run with the same --data and sizes
// and --small-company (the server's norda_bench_N_smallC databases); what is
// missing is generated.
// --sql: the statements' files (q_relatorio.sql, q_resumo.sql and what they
// include) from this folder instead of the library's.
// The server should hold the data in its own buffers, as a production server
// does (shared_buffers=2GB for 5,000,000 movements; the default 128MB holds
// 1,000,000). The server's login must be allowed to create databases and roles; the
// bench creates the databases norda_bench_N_smallC (replaced) and the login "demo".
// CPU times of the server's load are read from /proc: only for a server on this machine.
#include "db/connection.h"
#include "db/database.h"
#include "db/query.h"
#include "db/session.h"
#include "hostdb/demo_data.h"
#include "hostdb/postgres.h"
#include "hostdb/schema.h"
#include "hostdb/server_connection.h"
#include "ven111/price_table_summary.h"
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

QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).section(u' ', 0, 2)
                                          : QStringLiteral("-");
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
    std::vector<double> walls;
    int rows = 0;
    double best() const { return *std::min_element(walls.begin(), walls.end()); }
    double median() const
    {
        std::vector<double> sorted = walls;
        std::sort(sorted.begin(), sorted.end());
        const std::size_t n = sorted.size();
        return n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
    }
};

// One run of a statement to its last row; the wall time is added to the timing.
void run(Timing &timing, const QString &sql, const Period *period)
{
    db::Query q;
    q.setSql(sql);
    if (period)
        bindReport(q, *period);
    QElapsedTimer timer;
    timer.start();
    q.open();
    timing.rows = q.recordCount();
    timing.walls.push_back(timer.nsecsElapsed() / 1e9);
}

// The physical anchor: one bare full scan of the movements, on the same engine.
const QString kAnchor = QStringLiteral("select count(*), sum(valor) from norda_fin.conta_corrente_agente");

// The report as the library makes it: its rows to the last one, then the
// summary per price table computed from them; or, with a summary statement,
// that statement run on the server as well (the report's former way).
struct ReportForm {
    QString rows;
    std::optional<QString> summaryStatement;
};

// One run of the report; the rows' and the summary's wall times are added.
void runReport(Timing &rows, Timing &summary, const ReportForm &form, const Period &period)
{
    db::Query q;
    q.setSql(form.rows);
    bindReport(q, period);
    QElapsedTimer timer;
    timer.start();
    q.open();
    rows.rows = q.recordCount();
    rows.walls.push_back(timer.nsecsElapsed() / 1e9);
    if (form.summaryStatement) {
        run(summary, *form.summaryStatement, &period);
        return;
    }
    timer.restart();
    db::Query computed;
    ven111::openPriceTableSummary(q, computed);
    summary.rows = computed.recordCount();
    summary.walls.push_back(timer.nsecsElapsed() / 1e9);
}

// Rounds of anchor, the report for the period, the report for its last month
// and the small company's year, interleaved so that the machine's load of the
// moment weighs on all alike.
struct Rounds {
    Timing anchor, report, summary, both, monthBoth, smallBoth;
};

Rounds interleaved(const ReportForm &form, const Period &year, const Period &month, const Period &small, int runs)
{
    Rounds r;
    run(r.anchor, kAnchor, nullptr);   // warm-up: the pages in memory, the statements prepared once
    runReport(r.report, r.summary, form, year);
    r = Rounds{};
    for (int i = 0; i < runs; ++i) {
        run(r.anchor, kAnchor, nullptr);
        runReport(r.report, r.summary, form, year);
        r.both.walls.push_back(r.report.walls.back() + r.summary.walls.back());
        Timing monthReport, monthSummary;
        runReport(monthReport, monthSummary, form, month);
        r.monthBoth.walls.push_back(monthReport.walls.back() + monthSummary.walls.back());
        Timing smallReport, smallSummary;
        runReport(smallReport, smallSummary, form, small);
        r.smallBoth.walls.push_back(smallReport.walls.back() + smallSummary.walls.back());
    }
    return r;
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

// The report's statement as the library sends it, or as written in a folder
// of statement files (to time another form of it on the same data); there a
// line "--@name" stands for the lines of name.sql, as in the library.
QString statement(const QString &name, const QString &folder)
{
    if (folder.isEmpty())
        return ven111::statementLines(name).join(u'\n');
    QFile file(QDir(folder).filePath(name + QStringLiteral(".sql")));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(file.fileName()));
    QStringList lines;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n'))
        lines << (line.startsWith(u"--@") ? statement(line.mid(3).trimmed(), folder) : line);
    return lines.join(u'\n');
}

struct Size {
    int orders = 0;
    qint64 movements = 0, companyMovements = 0;
    struct Backend {
        Rounds rounds;
        qint64 monthMovements = 0, smallMovements = 0;
    } sqlite, postgres;
};

QString percent(qint64 part, qint64 whole)
{
    return QString::number(100.0 * double(part) / double(std::max<qint64>(1, whole)), 'f', 2) + u'%';
}

void printBackend(const char *name, const Size &size, const Size::Backend &b, const Period &small)
{
    const Rounds &r = b.rounds;
    std::printf("  %-10s anchor %6.3f s (best %6.3f)  Q_Relatorio %6.3f s  QResumo %6.3f s  report %6.3f s (best %6.3f)"
                "  ratio %5.2fx (best/best %5.2fx)\n",
                name, r.anchor.median(), r.anchor.best(), r.report.median(), r.summary.median(), r.both.median(),
                r.both.best(), r.both.median() / r.anchor.median(), r.both.best() / r.anchor.best());
    std::printf("  %-10s last month %s of the movements: report %6.3f s, the year (%s) takes %5.2fx as long\n", name,
                qPrintable(percent(b.monthMovements, size.movements)), r.monthBoth.median(),
                qPrintable(percent(size.companyMovements, size.movements)), r.both.median() / r.monthBoth.median());
    std::printf("  %-10s company %g, the year, %s of the movements: report %6.3f s, the large company's year takes"
                " %5.2fx as long\n",
                name, small.company, qPrintable(percent(b.smallMovements, size.movements)), r.smallBoth.median(),
                r.both.median() / r.smallBoth.median());
}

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
    const QCommandLineOption sqlOption(QStringLiteral("sql"), QStringLiteral("Folder of statement files to time instead."),
                                       QStringLiteral("dir"));
    const QCommandLineOption sqliteOnly(QStringLiteral("sqlite-only"), QStringLiteral("Time SQLite alone (no server)."));
    const QCommandLineOption summaryStatement(
        QStringLiteral("summary-statement"),
        QStringLiteral("Run the summary's own statement too, instead of computing it from the rows."));
    const QCommandLineOption smallCompany(
        QStringLiteral("small-company"),
        QStringLiteral("Company given a tenth of an equal share of the orders, timed beside --empresa."),
        QStringLiteral("c"), QStringLiteral("2"));
    parser.addOptions({serverOption, ordersOption, companyOption, endDate, runsOption, dataOption, reuse, sqlOption,
                       sqliteOnly, summaryStatement, smallCompany});
    parser.process(app);
    const QString server = parser.value(serverOption);
    const bool withServer = !parser.isSet(sqliteOnly);
    if (withServer && server.isEmpty())
        qFatal("--server is required (e.g. scripts/pg_cluster.sh start build/pg-bench shared_buffers=2GB;"
               " cat build/pg-bench/connection)");

    hostdb::DemoOptions options;
    options.endDate = QDate::fromString(parser.value(endDate), QStringLiteral("dd/MM/yyyy"));
    const Period period{parser.value(companyOption).toDouble(), options.endDate.addYears(-1).addDays(1),
                        options.endDate};
    const Period month{period.company, options.endDate.addMonths(-1).addDays(1), options.endDate};
    options.smallCompany = parser.value(smallCompany).toInt();
    const Period small{double(options.smallCompany), period.from, period.to};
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
    std::optional<Admin> admin;
    qint64 postmaster = 0;
    if (withServer) {
        admin.emplace(server, QStringLiteral("postgres"));
        postmaster = postmasterPid(*admin);
    }
    QString serverWithoutUser = server;
    serverWithoutUser.remove(QRegularExpression(QStringLiteral("\\s*user=\\S+")));
    const QString report = statement(QStringLiteral("q_relatorio"), parser.value(sqlOption)),
                  summary = statement(QStringLiteral("q_resumo"), parser.value(sqlOption));
    ReportForm form{report, std::nullopt};
    if (parser.isSet(summaryStatement))
        form.summaryStatement = summary;

    for (Size &size : sizes) {
        options.orders = size.orders;
        // Named by their options too: --reuse never times data made otherwise.
        const QString file =
            data.filePath(QStringLiteral("ven111-%1-small%2.db").arg(size.orders).arg(options.smallCompany));
        const QString database = QStringLiteral("norda_bench_%1_small%2").arg(size.orders).arg(options.smallCompany);
        std::printf("\n== %d orders\n", size.orders);

        const bool haveSqlite = parser.isSet(reuse) && QFile::exists(file);
        const bool havePostgres =
            !withServer ||
            (parser.isSet(reuse) &&
             admin->value(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = '%1'").arg(database)) == u"1");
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
            admin->value(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(database));
            admin->value(QStringLiteral("CREATE DATABASE %1").arg(database));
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
            if (server && !withServer)
                continue;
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
            count.close();
            count.paramByName(QStringLiteral("d1")).setAsDate(month.from);
            count.open();
            b.result.monthMovements = count.field(1).asInteger();
            count.close();
            count.paramByName(QStringLiteral("e")).setAsFloat(small.company);
            count.paramByName(QStringLiteral("d1")).setAsDate(small.from);
            count.open();
            b.result.smallMovements = count.field(1).asInteger();
            b.result.rounds = interleaved(form, period, month, small, runs);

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
        std::printf("median of %d interleaved rounds (anchor: %s; in-process, one connection; load %s)\n", runs,
                    qPrintable(kAnchor), qPrintable(loadAverage()));
        printBackend("SQLite", size, size.sqlite, small);
        if (withServer)
            printBackend("PostgreSQL", size, size.postgres, small);
    }

    if (sizes.size() > 1) {
        const Size &a = sizes.front(), &b = sizes.back();
        std::printf("\ngrowth from %d to %d orders: movements %.2fx, the company's %.2fx\n", a.orders, b.orders,
                    double(b.movements) / double(a.movements),
                    double(b.companyMovements) / double(a.companyMovements));
        std::printf("  the report  SQLite %.2fx  PostgreSQL %.2fx\n",
                    b.sqlite.rounds.both.median() / a.sqlite.rounds.both.median(),
                    withServer ? b.postgres.rounds.both.median() / a.postgres.rounds.both.median() : 0.0);
    }
    return 0;
}
