// Builds a demo database for the VEN111 report, in a SQLite file or on a
// PostgreSQL server (the same data for the same options):
//   ven111-demo-db --out FILE|CONNECTION [--orders N] [--seed S] [--end-date DD/MM/YYYY]
//                  [--small-company C]
#include "hostdb/demo_data.h"
#include "hostdb/postgres.h"
#include "hostdb/schema.h"
#include "db/password_mask.h"
#include "db/session.h"

#include "files/atomicfile.h"

#include <QCoreApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <csignal>
#include <cstdio>
#include <exception>

namespace {

// What SQLite may have left beside the database it was building (a build
// that failed half-way, a full disk).
void removeDatabaseCompanions(const QString &database)
{
    for (const char *suffix : {"-journal", "-wal", "-shm"})
        QFile::remove(database + QLatin1String(suffix));
}

} // namespace

int main(int argc, char *argv[])
{
    // A file past the size limit (ulimit -f) would end the tool without a
    // word; ignored, the write fails and is reported.
    std::signal(SIGXFSZ, SIG_IGN);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(NORDA_VERSION));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Creates a VEN111 demo database."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption out(QStringLiteral("out"), QStringLiteral("Database file to create (replaced), or a PostgreSQL connection string or "
                                                "postgresql:// URI (the host schemas there are replaced)."),
                                 QStringLiteral("target"));
    const QCommandLineOption orders(QStringLiteral("orders"), QStringLiteral("Number of orders (default 2000)."),
                                    QStringLiteral("n"), QStringLiteral("2000"));
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("Random seed (default 1)."),
                                  QStringLiteral("s"), QStringLiteral("1"));
    const QCommandLineOption endDate(QStringLiteral("end-date"),
                                     QStringLiteral("Last day with movements, DD/MM/YYYY (default today)."),
                                     QStringLiteral("date"));
    const QCommandLineOption smallCompany(
        QStringLiteral("small-company"),
        QStringLiteral("A company that takes a tenth of an equal share of the orders, the rest going to the next company (default none)."),
        QStringLiteral("c"), QStringLiteral("0"));
    parser.addOptions({out, orders, seed, endDate, smallCompany});
    parser.process(app);

    if (!parser.isSet(out)) {
        std::fprintf(stderr, "ven111-demo-db: --out FILE or --out CONNECTION is required\n");
        return 2;
    }
    if (parser.value(out).trimmed().isEmpty()) {   // SQLite would build a private temporary database
        std::fprintf(stderr, "ven111-demo-db: --out needs a file name\n");
        return 2;
    }
    hostdb::DemoOptions options;
    bool ok = false;
    options.orders = parser.value(orders).toInt(&ok);
    if (!ok || options.orders < 0) {
        std::fprintf(stderr, "ven111-demo-db: --orders needs a whole number >= 0\n");
        return 2;
    }
    options.seed = parser.value(seed).toULongLong(&ok);
    if (!ok) {
        std::fprintf(stderr, "ven111-demo-db: --seed needs a whole number >= 0\n");
        return 2;
    }
    options.smallCompany = parser.value(smallCompany).toInt(&ok);
    if (!ok || options.smallCompany < 0) {
        std::fprintf(stderr, "ven111-demo-db: --small-company needs a company code\n");
        return 2;
    }
    if (parser.isSet(endDate)) {
        options.endDate = QDate::fromString(parser.value(endDate), QStringLiteral("dd/MM/yyyy"));
        if (!options.endDate.isValid()) {
            std::fprintf(stderr, "ven111-demo-db: --end-date needs a date DD/MM/YYYY\n");
            return 2;
        }
    }

    const QString path = parser.value(out);
    bool server = false;
    try {
        server = db::driverForConnectString(path) == QStringLiteral("postgresql");
    } catch (const std::exception &e) {   // a malformed connection string, never a file name
        std::fprintf(stderr, "ven111-demo-db: --out: %s\n", e.what());
        return 2;
    }
    try {
        QElapsedTimer timer;
        timer.start();
        hostdb::DemoCounts counts;
        if (server) {
            // One transaction on the server: a failed build leaves the previous schemas.
            counts = hostdb::createPostgresDatabase(path, options);
        } else {
            // Built under a temporary name beside the final one and moved into
            // place when complete: the previous database serves report runs
            // meanwhile and stays whole when the build fails (a full disk).
            files::AtomicFile file(path);
            try {
                hostdb::createDatabase(file.tempPath());
                counts = hostdb::generateDemoData(file.tempPath(), options);
            } catch (...) {
                removeDatabaseCompanions(file.tempPath());
                throw;
            }
            file.commit();
        }
        // A connection string may hold a password: name only a file.
        const QString shown = server ? QStringLiteral("PostgreSQL database") : path;
        std::printf("%s (seed %llu, end date %s)\n", qPrintable(shown),
                    static_cast<unsigned long long>(options.seed),
                    qPrintable(options.endDate.toString(QStringLiteral("dd/MM/yyyy"))));
        for (const auto &[table, rows] : counts.rows)
            std::printf("  %-36s %10lld\n", qPrintable(table), static_cast<long long>(rows));
        std::printf("  %-36s %10lld rows in %.1f s\n", "total", static_cast<long long>(counts.total()),
                    timer.elapsed() / 1000.0);
    } catch (const std::exception &e) {
        // libpq's messages may quote the part of the string it could not read.
        const QString why = db::maskPasswords(QString::fromUtf8(e.what()), path);
        std::fprintf(stderr, "ven111-demo-db: %s not written (%s stays as it was): %s\n",
                     server ? "PostgreSQL database" : qPrintable(path),
                     server ? "the previous data" : "a previous file", qPrintable(why));
        return 1;
    }
    return 0;
}
