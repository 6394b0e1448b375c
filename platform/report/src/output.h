#pragma once
#include "report/page.h"
#include "report/report.h"
#include "reportstate.h"
#include <QPageLayout>
#include <functional>
#include <vector>

class QPagedPaintDevice;
class QPainter;
class QWidget;

namespace report {

class PageStore;

// Runs the passes of one print job from the same starting state: the texts,
// pictures and visibility that code set before printing, and one print time.
class PassRunner {
public:
    explicit PassRunner(Report &report);
    void begin();                  // restores the starting state for a pass
    int countPages();              // a layout-only pass

private:
    Report &m_report;
    Report::Impl::Snapshot m_start;
};

// Generates pages from..to (1-based) and hands each to output as soon as it
// is complete: one page in memory at a time.
void streamPages(Report &report, PassRunner &passes, int from, int to,
                 const std::function<void(const Page &)> &output);

// "PDFFile": the whole report to path; throws report::Error when it cannot be written.
void writePdf(Report &report, const QString &path);

// "Printer": print dialog unless switched off, printer or file. Pages already
// generated (by the viewer) are printed as they are; otherwise they are
// generated. Returns false when the dialog was cancelled.
bool printPages(Report &report, const PageStore *pages, QWidget *dialogParent);

void renderToDevice(QPainter &painter, const Page &page, int pageCount, const QPagedPaintDevice &device);

} // namespace report
