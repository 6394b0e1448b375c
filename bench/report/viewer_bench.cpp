// Time from asking the screen viewer for a report to page 1 drawn, for
// reports of growing length (the rest is generated afterwards from the event loop).
// Usage: report_viewer_bench LAYOUT.json [ROWS...]
#include "report/memorypipeline.h"
#include "report/report.h"
#include "report/viewer.h"
#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>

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
    const QStringList fields {QStringLiteral("EQUIPE"), QStringLiteral("AGENTE"), QStringLiteral("QTDE_FAT"), QStringLiteral("PESO_FAT"), QStringLiteral("VALOR_FAT"),
                              QStringLiteral("QTDE_REC"), QStringLiteral("PESO_REC"), QStringLiteral("VALOR_REC"), QStringLiteral("TABELA"), QStringLiteral("ALIQUOTA"),
                              QStringLiteral("COMISSAO"), QStringLiteral("LINHAS")};
    std::printf("%-9s %-16s %-16s %s\n", "rows", "first_page_ms", "all_pages_ms", "pages");
    for (int n : sizes) {
        std::vector<QVariantList> rows;
        rows.reserve(n);
        for (int i = 0; i < n; ++i)
            rows.push_back({QStringLiteral("%1 Equipe").arg(i * 40 / n), QStringLiteral("%1 Agente").arg(i * 400 / n),
                            i % 900, i * 1.5, i * 2.5, i % 700, i * 0.5, i * 3.25, i % 30, 2.5, i * 0.1,
                            qint64(std::max(1, n / 400))});
        report::MemoryPipeline pipeline(fields, std::move(rows));
        report::Report rep;
        rep.loadLayout(QString::fromLocal8Bit(argv[1]));
        rep.setPipeline(QStringLiteral("rows"), &pipeline);
        rep.setHandler(QStringLiteral("detail"), [](report::Report &) {});
        report::Viewer viewer;
        viewer.resize(1200, 800);
        viewer.setReport(&rep);
        rep.setDeviceType(QStringLiteral("Screen"));
        QElapsedTimer clock;
        clock.start();
        rep.print();
        viewer.viewport()->grab();   // page 1 painted
        const double first = clock.nsecsElapsed() / 1e6;
        viewer.finishGeneration();
        std::printf("%-9d %-16.1f %-16.1f %d\n", n, first, clock.nsecsElapsed() / 1e6, viewer.pageCount());
    }
    return 0;
}
