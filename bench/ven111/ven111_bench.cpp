// Times the VEN111 report on a large host database: the report rows, the
// summary (computed from them, as the report does), the PDF; prints the rows'
// query plan and the peak memory.
//   ven111_bench --db FILE [--user DEMO] [--empresa 1] --de DD/MM/YYYY --ate DD/MM/YYYY [--pdf FILE]
#include "data/datamodule_library.h"
#include "db/database.h"
#include "db/query.h"
#include "ven111/commission_report.h"
#include "ven111/price_table_summary.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Linux keeps the peak resident size in the status file under /proc, so the figure covers the
// whole process since its start. The result is "?" when the file cannot be opened or has no such
// line.
QString peakMemory()
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return u"?"_s;
    // A line such as "VmHWM:   123456 kB" loses its first six characters and the blanks around the
    // rest, which leaves "123456 kB".
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return QString::fromLatin1(line.mid(6).trimmed());
    return u"?"_s;
}

// The plan query copies the SQL and the parameter values of the given query, so that query itself
// is neither run nor changed here.
void printPlan(db::Query &query, const char *title)
{
    db::Query plan;
    plan.setSql(QStringList{u"EXPLAIN QUERY PLAN"_s} + query.sql());
    for (const db::Param &p : query.params())
        plan.paramByName(p.name()).assign(p);
    std::printf("\nQuery plan of %s:\n", title);
    plan.open();
    // SQLite puts the readable description of a plan step in the last result column, hence
    // fieldCount() - 1.
    for (plan.first(); !plan.eof(); plan.next())
        std::printf("  %s\n", plan.field(plan.fieldCount() - 1).asString().toUtf8().constData());
}

// Returns the time since the clock was last started and restarts it, so that successive calls time
// adjacent phases. Whatever stands between two calls counts towards the later one; 1500000000 ns
// gives 1.5.
double seconds(QElapsedTimer &clock)
{
    const double s = double(clock.nsecsElapsed()) / 1e9;
    clock.restart();
    return s;
}

} // namespace

int main(int argc, char *argv[])
{
    // Must come before the QGuiApplication, which picks its platform plugin when constructed.
    // Without a display, it would otherwise fail to start.
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    for (const char *name : {"db", "user", "empresa", "de", "ate", "pdf"})
        parser.addOption(QCommandLineOption(QString::fromLatin1(name), QString(), u"valor"_s));
    parser.process(app);
    // A missing or empty option means company 1, while text that is not a number gives 0.
    const qint64 company = parser.value(u"empresa"_s).isEmpty() ? 1 : parser.value(u"empresa"_s).toLongLong();

    try {
        TDataModule_Library module;
        DataModule_Library = &module;
        // The parameters must be in place before open(), because Database1AfterConnect reads
        // DEFAULT COMPANY from them to set the session's company.
        module.Database1->setParams({u"SERVER NAME="_s + parser.value(u"db"_s),
                                     u"USER NAME="_s + (parser.isSet(u"user"_s) ? parser.value(u"user"_s) : u"DEMO"_s),
                                     u"DEFAULT COMPANY="_s + QString::number(company)});
        module.Database1->open();

        ven111::CommissionReport report;
        ven111::CommissionQueries &queries = report.queries();
        queries.openCompanies();
        queries.locateCompany(company);
        // QDate::fromString gives an invalid date when the option is missing or does not match the
        // pattern; nothing here checks for that.
        const ven111::Filters filters{company, 0, QDate::fromString(parser.value(u"de"_s), u"dd/MM/yyyy"_s),
                                      QDate::fromString(parser.value(u"ate"_s), u"dd/MM/yyyy"_s), QString()};
        QElapsedTimer clock;
        clock.start();
        // The clock is already running, so writing the team list is part of the combined time.
        queries.writeTeamList(filters.teamText);
        db::Query &rows = queries.Q_Relatorio();
        db::Query &summary = queries.QResumo();
        report.open(filters);   // the rows and the summary; timed apart below
        const double both = seconds(clock);
        // Reopening runs the rows query again by itself; the close and the record count are
        // included in its time.
        rows.close();
        rows.open();
        const int rowCount = rows.recordCount();
        const double rowsTime = seconds(clock);
        // The summary is rebuilt from the rows opened just above, so they must still be open.
        ven111::openPriceTableSummary(rows, summary);
        const int summaryCount = summary.recordCount();
        const double summaryTime = seconds(clock);
        report.setHeaderTexts({queries.currentCompanyText(), u"0 < Todos >"_s,
                               ven111::CommissionReport::periodText(filters.from, filters.to)});
        const QString pdf = parser.isSet(u"pdf"_s) ? parser.value(u"pdf"_s) : u"/tmp/ven111_bench.pdf"_s;
        const int pages = report.writePdf(pdf);
        const double pdfTime = seconds(clock);

        std::printf("report rows   %8d rows  %7.3f s\n", rowCount, rowsTime);
        std::printf("summary       %8d rows  %7.3f s  (from the rows)\n", summaryCount, summaryTime);
        std::printf("rows and summary (as the report opens them)  %7.3f s\n", both);
        std::printf("PDF           %8d pages %7.3f s  (%s)\n", pages, pdfTime, pdf.toUtf8().constData());
        std::printf("peak memory   %s\n", peakMemory().toUtf8().constData());
        printPlan(rows, "Q_Relatorio");
        // The module is a local of the try block, so the global pointer is cleared before it dies.
        // When an exception skips this line, the module's destructor does it.
        DataModule_Library = nullptr;
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
