/*
 * Drives the viewer with the demo report through generation, navigation, zoom, painting and
 * printing. The viewer gets the report as a raw pointer, so each test declares it after the report
 * and it is destroyed first. Generation goes on in the event loop after the first page, so a test
 * either waits for the finished signal, calls finishGeneration() or lets print() complete it.
 * Signal spies are attached before the action whose signals they count.
 */
#include "demoreport.h"
#include "report/viewer.h"
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include "pdftext.h"
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(ReportViewer, ShowsPageOneBeforeTheRestIsGenerated)
{
    // Long enough that print() returns with most of the report still to be generated.
    auto data = makeLongDemoData(20000);
    auto rep = makeDemoReport(*data);
    report::Viewer viewer;
    viewer.resize(900, 700);
    viewer.setReport(rep.get());
    QSignalSpy pages(&viewer, &report::Viewer::pageChanged);
    QSignalSpy finished(&viewer, &report::Viewer::generationFinished);
    rep->setDeviceType(u"Screen"_s);
    rep->print();

    // page 1 is there while the rest is still to come
    EXPECT_EQ(viewer.absolutePageNo(), 1);
    EXPECT_TRUE(viewer.generating());
    EXPECT_LT(viewer.pageCount(), 10);
    EXPECT_TRUE(viewer.status().startsWith(u"Gerando página"_s)) << viewer.status().toStdString();
    ASSERT_EQ(pages.count(), 1);
    // its page-of-pages text waits for the count
    EXPECT_EQ(viewer.page(1)->textOf(viewer.page(1)->texts.back(), 0).right(1), u"?"_s);

    // the event loop generates the rest
    ASSERT_TRUE(finished.wait(60000));
    // The signal carries the final number of pages, which must agree with the viewer's own count.
    const int count = finished.first().first().toInt();
    EXPECT_GT(count, 100);
    EXPECT_EQ(viewer.pageCount(), count);
    // The progress text has given way to the total, and the viewer is still on page 1.
    EXPECT_EQ(viewer.status(), u"Página 1 de %1"_s.arg(count));
}

TEST(ReportViewer, NavigationZoomAndStatus)
{
    auto data = makeDemoData();
    auto rep = makeDemoReport(*data);
    report::Viewer viewer;
    viewer.resize(900, 700);
    viewer.setReport(rep.get());
    QSignalSpy pages(&viewer, &report::Viewer::pageChanged);
    QSignalSpy status(&viewer, &report::Viewer::statusChanged);
    viewer.generate();
    // Completes the pages without the event loop, so the count used as the expected last page is
    // final.
    viewer.finishGeneration();
    const int count = viewer.pageCount();
    // With only two pages, going back from the last would already reach page 1, and the firstPage
    // step would change nothing and upset the signal count below.
    ASSERT_GE(count, 3);

    // Each step starts from the page the one before it left, so their order matters. Page numbers
    // out of range, such as 999 and -3, end on the last and first page.
    struct Step {
        std::function<void()> act;
        int page;
    } steps[] = {
        {[&] { viewer.nextPage(); }, 2},
        {[&] { viewer.lastPage(); }, count},
        {[&] { viewer.nextPage(); }, count},      // stays on the last page
        {[&] { viewer.priorPage(); }, count - 1},
        {[&] { viewer.firstPage(); }, 1},
        {[&] { viewer.priorPage(); }, 1},
        {[&] { viewer.gotoPage(999); }, count},
        {[&] { viewer.gotoPage(-3); }, 1},
    };
    for (const Step &s : steps) {
        s.act();
        EXPECT_EQ(viewer.absolutePageNo(), s.page);
        EXPECT_EQ(viewer.status(), u"Página %1 de %2"_s.arg(s.page).arg(count));
    }
    // One signal for page 1 on generation and six from the steps: to 2, last, last but one, 1,
    // last and 1. The two steps that stay put add none.
    EXPECT_EQ(pages.count(), 7);   // one per actual change, none when the page stays
    EXPECT_EQ(pages.last().first().toInt(), 1);
    EXPECT_GT(status.count(), 0);

    viewer.setZoomPercentage(100);
    EXPECT_EQ(viewer.zoomPercentage(), 100);
    const int full = viewer.verticalScrollBar()->maximum();
    viewer.setZoomPercentage(50);
    EXPECT_LT(viewer.verticalScrollBar()->maximum(), full);
    viewer.setZoomMode(report::Viewer::ZoomMode::WholePage);
    EXPECT_EQ(viewer.verticalScrollBar()->maximum(), 0);   // the whole page fits
    // Kept for comparison, as the fitted percentage depends on the sizes of the window and the
    // page.
    const int whole = viewer.zoomPercentage();
    viewer.setZoomMode(report::Viewer::ZoomMode::PageWidth);
    EXPECT_GT(viewer.zoomPercentage(), whole);             // portrait page: width fills first
    EXPECT_EQ(viewer.horizontalScrollBar()->maximum(), 0);
    EXPECT_GT(viewer.verticalScrollBar()->maximum(), 0);

    viewer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
    const QImage shot = viewer.viewport()->grab().toImage();
    // the page (window colour) on the dark background
    EXPECT_EQ(shot.pixel(5, 5), viewer.palette().color(QPalette::Dark).rgb());
    // The view is still at page width, so this point, 40 pixels down in the middle, must fall on
    // an unprinted part of the page; a change to the gap around the page or to the layout's top
    // margin can move it.
    EXPECT_EQ(shot.pixel(shot.width() / 2, 40), viewer.palette().color(QPalette::Base).rgb());
}

} // namespace

namespace {

TEST(ReportViewer, PrintsThePagesItShowsToAFile)
{
    auto data = makeDemoData();
    auto rep = makeDemoReport(*data);
    report::Viewer viewer;
    viewer.setReport(rep.get());
    // Generation is deliberately left unfinished here, unlike in the navigation test, so that
    // print() has to complete it.
    viewer.generate();
    QTemporaryDir dir;
    rep->setShowPrintDialog(false);
    rep->setTextFileName(dir.filePath(u"preview.pdf"_s));
    ASSERT_TRUE(viewer.print());   // finishes generation first
    const PdfText printed = readPdf(dir.filePath(u"preview.pdf"_s));
    ASSERT_EQ(printed.pageCount, viewer.pageCount());
    // Both places take the same number, so a three-page report must end with "Página 3 de 3": the
    // total was known when the last page was printed.
    EXPECT_TRUE(printed.pageTexts.back().contains(u"Página %1 de %1"_s.arg(viewer.pageCount())));
}

} // namespace
