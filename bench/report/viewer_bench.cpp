// The screen viewer on reports of growing length: time from asking for the
// report to page 1 drawn (the rest is generated afterwards from the event
// loop), a jump to the last page (which generates the rest first), page turns
// (one page back, one page on and jumps across the report, each drawn), and
// the process's peak memory so far. Times are wall clock and, beside them,
// the process's CPU time, which other load on the machine does not stretch.
// The rows are computed from their number as the engine reads them, so the
// figures are the viewer's own and not those of a table of rows held in memory.
// Usage: report_viewer_bench LAYOUT.json [ROWS...]
#include "report/pipeline.h"
#include "report/report.h"
#include "report/viewer.h"
#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <sys/resource.h>

namespace {

// Rows of the grouped layout: 40 teams of 10 agents, in order.
class GeneratedRows : public report::Pipeline {
public:
    explicit GeneratedRows(int rows) : m_rows(rows) {}

    void first() override { m_at = 0; }
    void next() override { ++m_at; }
    bool eof() const override { return m_at >= m_rows; }
    int rowCount() const override { return m_rows; }
    int fieldIndex(const QString &name) const override { return int(fields().indexOf(name.toUpper())); }
    QVariant value(int field) const override
    {
        const qint64 i = m_at;
        const qint64 n = m_rows;
        switch (field) {
        case 0: return QStringLiteral("%1 Equipe").arg(i * 40 / n);
        case 1: return QStringLiteral("%1 Agente").arg(i * 400 / n);
        case 2: return double(i % 900);
        case 3: return i * 1.5;
        case 4: return i * 2.5;
        case 5: return double(i % 700);
        case 6: return i * 0.5;
        case 7: return i * 3.25;
        case 8: return double(i % 30);
        case 9: return 2.5;
        case 10: return i * 0.1;
        case 11: return std::max<qint64>(1, n / 400);
        default: return {};
        }
    }

private:
    static const QStringList &fields()
    {
        static const QStringList names {QStringLiteral("EQUIPE"),   QStringLiteral("AGENTE"),   QStringLiteral("QTDE_FAT"),
                                        QStringLiteral("PESO_FAT"), QStringLiteral("VALOR_FAT"), QStringLiteral("QTDE_REC"),
                                        QStringLiteral("PESO_REC"), QStringLiteral("VALOR_REC"), QStringLiteral("TABELA"),
                                        QStringLiteral("ALIQUOTA"), QStringLiteral("COMISSAO"), QStringLiteral("LINHAS")};
        return names;
    }
    int m_rows;
    int m_at = 0;
};

double peakMegabytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;   // kB on Linux
}

double cpuMs()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

struct Timing {
    double wall = 0;   // ms
    double cpu = 0;    // ms
};

// One step, drawn on screen.
template <typename Step>
Timing timed(report::Viewer &viewer, Step step)
{
    QElapsedTimer clock;
    const double cpu = cpuMs();
    clock.start();
    step();
    viewer.viewport()->grab();
    return {clock.nsecsElapsed() / 1e6, cpuMs() - cpu};
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s LAYOUT.json [ROWS...]\n", argv[0]);
        return 2;
    }
    std::vector<int> sizes;
    for (int i = 2; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty())
        sizes = {1000, 100000, 1000000};
    std::printf("%-9s %7s %9s %9s %9s %9s %9s %9s %9s %8s\n", "rows", "pages", "first_ms", "first_cpu", "last_ms",
                "last_cpu", "turn_med", "turn_max", "turn_cpu", "peak_MB");
    for (int n : sizes) {
        GeneratedRows rows(n);
        report::Report rep;
        rep.loadLayout(QString::fromLocal8Bit(argv[1]));
        rep.setPipeline(QStringLiteral("rows"), &rows);
        rep.setHandler(QStringLiteral("detail"), [](report::Report &) {});
        report::Viewer viewer;
        viewer.resize(1200, 800);
        viewer.setReport(&rep);
        rep.setDeviceType(QStringLiteral("Screen"));

        const Timing first = timed(viewer, [&] { rep.print(); });
        const Timing last = timed(viewer, [&] { viewer.lastPage(); });
        const int pages = viewer.pageCount();

        // Back from the end, on from the middle, and jumps of a seventh of the report.
        std::vector<Timing> turns;
        for (int i = 0; i < 10 && viewer.absolutePageNo() > 1; ++i)
            turns.push_back(timed(viewer, [&] { viewer.priorPage(); }));
        viewer.gotoPage(pages / 2);
        for (int i = 0; i < 10 && viewer.absolutePageNo() < pages; ++i)
            turns.push_back(timed(viewer, [&] { viewer.nextPage(); }));
        for (int i = 1; i <= 7; ++i)
            turns.push_back(timed(viewer, [&] { viewer.gotoPage(std::max(1, pages * i / 7)); }));
        std::vector<double> wall;
        double worstCpu = 0;
        for (const Timing &t : turns) {
            wall.push_back(t.wall);
            worstCpu = std::max(worstCpu, t.cpu);
        }
        std::sort(wall.begin(), wall.end());
        const double median = wall.empty() ? 0.0 : wall[wall.size() / 2];
        const double worst = wall.empty() ? 0.0 : wall.back();
        std::printf("%-9d %7d %9.1f %9.1f %9.1f %9.1f %9.1f %9.1f %9.1f %8.0f\n", n, pages, first.wall, first.cpu,
                    last.wall, last.cpu, median, worst, worstCpu, peakMegabytes());
        std::fflush(stdout);
    }
    return 0;
}
