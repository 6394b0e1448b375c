#pragma once
#include "report/page.h"
#include "report/report.h"
#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace report {

class Pipeline;

// Part of a band to print: the summary band holding a sub-report prints in
// two slices, above and below it.
struct BandSlice {
    double from = 0;   // mm
    double to = 1e9;   // mm
    bool runHandler = true;
};

// Lays a report out page by page: walks the pipelines, runs the band
// handlers, breaks groups, keeps groups together, prevents orphans and places
// bands on pages. Pages come out one at a time, so a caller can stream them to
// a device (or, with collectItems off, only count them) without keeping them.
class Engine {
public:
    Engine(Report &report, bool collectItems);
    ~Engine();

    // The next finished page; false when the report is done.
    bool nextPage(Page &page);
    int pagesFinished() const { return m_pagesFinished; }

private:
    struct Fragment {
        double height = 0;
        Page items;               // y relative to the band's top
        // Vertical extents of the band's texts, kept in both passes, for
        // bands that stretch: where such a band may be cut between pages.
        std::vector<std::pair<double, double>> textSpans;
    };
    static double cutPosition(const Fragment &fragment, double available);
    static Fragment splitAt(Fragment &fragment, double cut);
    struct Run;

    bool step();
    void startRun(Run &run);
    bool stepRun(Run &run);
    void readRow(Run &run);
    std::optional<Fragment> makeBand(const BandDef &def, Run &run, const std::vector<QVariant> &row,
                                     const BandSlice &slice);
    void emitBand(const BandDef &def, Run &run, const std::vector<QVariant> &row, const BandSlice &slice = BandSlice());
    void accumulate(Run &run);
    void resetCalcs(Run &run, const QString &group);
    QString elementText(const ElementDef &def, Element &element, Run &run, const std::vector<QVariant> &row);

    // placement
    void emit(Fragment fragment);
    void beginHold();
    void endHold();
    void place(Fragment fragment);
    void placeBlock(std::vector<Fragment> block);
    void openPage();
    void closePage();
    void append(Fragment &fragment, double y);
    double bodyTop() const { return m_bodyTop; }

    Report &m_report;
    Report::Impl &d;
    bool m_collect;
    Run *m_main = nullptr;
    std::vector<std::unique_ptr<Run>> m_runs;   // main first, then sub-reports as started

    std::optional<Page> m_page;
    std::deque<Page> m_finished;
    int m_pageCount = 0;
    int m_pagesFinished = 0;
    double m_y = 0;               // mm from the paper's top
    double m_bodyTop = 0;
    double m_bodyBottom = 0;
    double m_bodyHeight = 0;

    int m_hold = 0;
    bool m_holdBroken = false;
    std::vector<Fragment> m_pending;
    double m_pendingHeight = 0;
    bool m_done = false;
};

} // namespace report
