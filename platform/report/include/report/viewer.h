#pragma once
#include "report/page.h"
#include <QAbstractScrollArea>
#include <memory>
#include <vector>

namespace report {

class Report;
class Engine;

// The screen device: shows a report's pages one at a time, with zoom and
// navigation. Page 1 shows as soon as it is generated; the rest are generated
// from the event loop, and the page count is known when they are all done.
// Generated pages are kept compressed in a temporary file and read back when
// shown, so the viewer's memory does not grow with the report's length.
// Scroll bars are the area's own (verticalScrollBar(), viewport()).
class Viewer : public QAbstractScrollArea {
    Q_OBJECT
public:
    enum class ZoomMode { Percentage, PageWidth, WholePage };

    explicit Viewer(QWidget *parent = nullptr);
    ~Viewer() override;

    // Attaches the report; its print() with device "Screen" generates here.
    void setReport(Report *report);
    Report *report() const;

    // Starts generating the report's pages into the viewer (what Report::print()
    // does for the "Screen" device). Page 1 is shown before this returns.
    void generate();
    bool generating() const;
    void finishGeneration();               // generates the remaining pages now

    int pageCount() const;                 // pages generated so far
    bool complete() const;                 // every page generated
    int absolutePageNo() const;            // page shown, 1-based; 0 when none
    // nullptr when not (yet) generated; throws report::Error when the stored
    // page cannot be read back.
    std::shared_ptr<const Page> page(int pageNo) const;

    void gotoPage(int pageNo);             // clamped to the pages there are
    void firstPage();
    void priorPage();
    void nextPage();
    void lastPage();                       // finishes generation first

    ZoomMode zoomMode() const;
    int zoomPercentage() const;            // effective zoom of the page shown
    void setZoomMode(ZoomMode mode);
    void setZoomPercentage(int percent);   // sets mode Percentage

    QString status() const;                // e.g. "Página 2 de 14"
    // The status texts in the window's language: "%1 of %2" (page, pages)
    // and "%1" (pages so far) while pages are being built.
    void setStatusTexts(const QString &pageOfCount, const QString &generating);

    // Prints the pages through the report's "Printer" settings (print dialog
    // with page range, and a file where the report allows it).
    bool print();

    // A page drawn as on screen at a scale (tests, thumbnails); a null image
    // for a page not generated. Throws report::Error as page() does.
    QImage renderPage(int pageNo, double dotsPerMm) const;

Q_SIGNALS:
    void pageChanged(int pageNo);
    void statusChanged(const QString &status);
    void generationFinished(int pageCount);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void timerEvent(QTimerEvent *event) override;

private:
    void updateGeometry_();
    void setStatus(const QString &status);
    double dotsPerMm() const;

    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace report
