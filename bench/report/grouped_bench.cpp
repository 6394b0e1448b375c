// Grouped 10-column report to PDF from the CSV the ReportLab peer reads
// (bench/report/run.sh runs both). Usage: report_grouped_bench [--qt] LAYOUT.json IN.csv OUT.pdf
// --qt writes through the "Printer" device to a file, i.e. Qt's own PDF writer, for comparison.
#include "report/error.h"
#include "report/pipeline.h"
#include "report/report.h"
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace {

// One CSV record (UTF-8, no line end); fields may be quoted with doubled inner quotes.
std::vector<std::string> splitCsv(std::string_view line)
{
    std::vector<std::string> out(1);
    if (line.find('"') == std::string_view::npos) {
        out.clear();
        for (std::size_t start = 0;;) {
            const std::size_t comma = line.find(',', start);
            out.emplace_back(line.substr(start, comma - start));
            if (comma == std::string_view::npos)
                return out;
            start = comma + 1;
        }
    }
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"')
                out.back() += c, ++i;
            else if (c == '"')
                quoted = false;
            else
                out.back() += c;
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            out.emplace_back();
        } else {
            out.back() += c;
        }
    }
    return out;
}

std::string_view withoutLineEnd(const QByteArray &line)
{
    std::string_view view(line.constData(), std::size_t(line.size()));
    while (!view.empty() && (view.back() == '\n' || view.back() == '\r'))
        view.remove_suffix(1);
    return view;
}

// The rows read from the CSV as the report walks them, as a database cursor
// delivers them: memory stays the same whatever the number of rows. LINHAS,
// the lines per agent that the report query delivers, comes from a first scan.
class CsvPipeline : public report::Pipeline {
public:
    explicit CsvPipeline(const QString &path) : m_file(path)
    {
        if (!m_file.open(QIODevice::ReadOnly))
            throw report::Error(QStringLiteral("cannot read ") + path);
        for (const std::string &name : splitCsv(withoutLineEnd(m_file.readLine())))
            m_fields << QString::fromStdString(name);
        m_fields << QStringLiteral("LINHAS");
        m_dataStart = m_file.pos();
        for (first(); !eof(); next())
            ++m_linesPerAgent[agentKey()];
    }

    void first() override
    {
        m_file.seek(m_dataStart);
        next();
    }
    void next() override
    {
        m_eof = m_file.atEnd();
        if (m_eof)
            return;
        const std::vector<std::string> f = splitCsv(withoutLineEnd(m_file.readLine()));
        m_row.clear();
        for (std::size_t i = 0; i < f.size(); ++i) {
            if (i < 2) {
                m_row << QString::fromStdString(f[i]);
                continue;
            }
            double number = 0;
            std::from_chars(f[i].data(), f[i].data() + f[i].size(), number);
            m_row << number;
        }
        m_row << m_linesPerAgent[agentKey()];   // during the first scan: a count so far
    }
    bool eof() const override { return m_eof; }
    int fieldIndex(const QString &name) const override
    {
        for (int i = 0; i < m_fields.size(); ++i)
            if (m_fields[i].compare(name, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }
    QVariant value(int index) const override { return index >= 0 && index < m_row.size() ? m_row[index] : QVariant(); }
    using Pipeline::value;

private:
    QString agentKey() const { return m_row[0].toString() + u'\x1f' + m_row[1].toString(); }

    QFile m_file;
    QStringList m_fields;
    qint64 m_dataStart = 0;
    QVariantList m_row;
    bool m_eof = true;
    std::map<QString, qint64> m_linesPerAgent;
};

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
    try {
        CsvPipeline pipeline(QString::fromLocal8Bit(argv[2]));
        report::Report rep;
        rep.loadLayout(QString::fromLocal8Bit(argv[1]));
        rep.setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
        rep.setPipeline(QStringLiteral("rows"), &pipeline);
        const int lines = pipeline.fieldIndex(QStringLiteral("LINHAS"));
        rep.setHandler(QStringLiteral("detail"), [&pipeline, lines](report::Report &r) {
            r.band(QStringLiteral("agentFooter")).setVisible(pipeline.value(lines).toLongLong() > 1);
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
