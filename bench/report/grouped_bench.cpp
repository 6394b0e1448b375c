// Grouped 10-column report to PDF from the CSV the ReportLab peer reads
// (bench/report/run.sh runs both). Usage: report_grouped_bench [--qt] LAYOUT.json IN.csv OUT.pdf
// --qt writes through the "Printer" device to a file, i.e. Qt's own PDF writer, for comparison.
#include "report/error.h"
#include "report/memorypipeline.h"
#include "report/report.h"
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <cstdio>
#include <cstring>
#include <map>

namespace {

// One CSV record; fields may be quoted with doubled inner quotes.
QStringList splitCsv(const QString &line)
{
    QStringList out;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
            if (c == u'"' && i + 1 < line.size() && line[i + 1] == u'"')
                field += c, ++i;
            else if (c == u'"')
                quoted = false;
            else
                field += c;
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            out << field;
            field.clear();
        } else {
            field += c;
        }
    }
    out << field;
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const bool qtWriter = argc > 1 && std::strcmp(argv[1], "--qt") == 0;
    if (qtWriter) {
        --argc;
        ++argv;
    }
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s [--qt] LAYOUT.json IN.csv OUT.pdf\n", argv[0]);
        return 2;
    }
    QElapsedTimer clock;
    clock.start();
    QFile csv(QString::fromLocal8Bit(argv[2]));
    if (!csv.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fprintf(stderr, "cannot read %s\n", argv[2]);
        return 1;
    }
    QStringList header = splitCsv(QString::fromUtf8(csv.readLine()).trimmed());
    std::vector<QVariantList> rows;
    while (!csv.atEnd()) {
        const QStringList f = splitCsv(QString::fromUtf8(csv.readLine()).trimmed());
        QVariantList row;
        row.reserve(f.size() + 1);
        for (int i = 0; i < f.size(); ++i)
            row << (i < 2 ? QVariant(f[i]) : QVariant(f[i].toDouble()));
        rows.push_back(std::move(row));
    }
    // lines per agent, as the report query delivers it, so the agent footer shows only for several lines
    std::map<QString, qint64> perAgent;
    for (const QVariantList &r : rows)
        ++perAgent[r[0].toString() + u'\x1f' + r[1].toString()];
    for (QVariantList &r : rows)
        r << perAgent[r[0].toString() + u'\x1f' + r[1].toString()];
    header << QStringLiteral("LINHAS");
    report::MemoryPipeline pipeline(header, std::move(rows));

    try {
        report::Report rep;
        rep.loadLayout(QString::fromLocal8Bit(argv[1]));
        rep.setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
        rep.setPipeline(QStringLiteral("rows"), &pipeline);
        rep.setHandler(QStringLiteral("detail"), [&pipeline](report::Report &r) {
            r.band(QStringLiteral("agentFooter")).setVisible(pipeline.value(QStringLiteral("LINHAS")).toLongLong() > 1);
        });
        rep.setDeviceType(qtWriter ? QStringLiteral("Printer") : QStringLiteral("PDFFile"));
        rep.setTextFileName(QString::fromLocal8Bit(argv[3]));
        rep.setShowPrintDialog(false);
        rep.print();
    } catch (const report::Error &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::printf("norda report: %.2f s\n", clock.elapsed() / 1000.0);
    return 0;
}
