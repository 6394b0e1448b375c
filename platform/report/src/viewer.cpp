/*
 * Shows a report's pages in a scrollable, zoomable area while the report is still being generated.
 * generate() makes the first page at once and starts a timer whose ticks append more pages to the
 * store; finishGeneration() makes the remainder in one go when a caller cannot wait for the timer.
 * Until the run is complete the total is unknown, and pages are rendered with a count of 0.
 * Painting goes through a cached pixmap of the current page, and setting cachePage to 0 forces it
 * to be rendered again.
 */
#include "report/viewer.h"
#include "engine.h"
#include "output.h"
#include "pagestore.h"
#include "report/error.h"
#include "report/report.h"
#include <QElapsedTimer>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <optional>

namespace report {

using namespace Qt::StringLiterals;

namespace {
constexpr int kGap = 30;          // px of empty space around the page
// Checked between pages, so a single slow page can take a turn beyond this.
constexpr int kSliceMs = 30;      // generation time per event-loop turn
} // namespace

struct Viewer::Impl {
    Report *report = nullptr;
    PageStore pages;
    bool complete = false;
    int current = 0;              // 1-based; 0 when none
    ZoomMode mode = ZoomMode::PageWidth;
    int percent = 100;
    QString status = QStringLiteral("...");
    QString pageStatus = QStringLiteral("Página %1 de %2");
    QString generatingStatus = QStringLiteral("Gerando página %1...");
    // Declared before engine, so that the engine is destroyed first.
    std::optional<PassRunner> passes;
    std::unique_ptr<Engine> engine;
    // Doubles as the running flag: nonzero while pages are still being made by the timer.
    int timer = 0;
    QPixmap cache;
    int cachePage = 0;
    double cacheScale = 0;
    // The total the cached image was drawn with, 0 for unknown; -1 matches neither.
    int cacheCount = -1;
};

Viewer::Viewer(QWidget *parent) : QAbstractScrollArea(parent), d(std::make_unique<Impl>())
{
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    verticalScrollBar()->setSingleStep(20);
    horizontalScrollBar()->setSingleStep(20);
}

Viewer::~Viewer()
{
    setReport(nullptr);
}

void Viewer::setReport(Report *report)
{
    if (d->report == report)
        return;
    // The timer stops before the engine goes, since a tick uses the engine unchecked.
    if (d->timer)
        killTimer(d->timer);
    d->timer = 0;
    d->engine.reset();
    d->passes.reset();
    // The old report is left alone if another viewer has been attached to it meanwhile.
    if (d->report && d->report->viewer() == this)
        d->report->attachViewer(nullptr);
    d->report = report;
    if (report)
        report->attachViewer(this);
    d->pages.clear();
    d->complete = false;
    d->current = 0;
    d->cachePage = 0;
    d->cache = QPixmap();
    updateGeometry_();
    viewport()->update();
}

Report *Viewer::report() const
{
    return d->report;
}

void Viewer::generate()
{
    if (!d->report)
        throw Error(u"The viewer has no report"_s);
    // A run still in progress is dropped and the report starts again from its first page.
    if (d->timer)
        killTimer(d->timer);
    d->timer = 0;
    d->pages.clear();
    d->complete = false;
    d->current = 0;
    d->cachePage = 0;
    d->cache = QPixmap();
    d->passes.emplace(*d->report);
    d->passes->begin();
    d->engine = std::make_unique<Engine>(*d->report, true);
    Page page;
    // The first page is made here, so there is something to show on return and an error in it
    // reaches the caller directly.
    if (d->engine->nextPage(page))
        d->pages.append(page);
    else
        d->complete = true;
    if (d->pages.count() == 0)
        d->complete = true;
    // A zero interval fires whenever the event loop has nothing else to do, which keeps the window
    // responsive between slices.
    if (!d->complete)
        d->timer = startTimer(0);
    else
        d->engine.reset();
    // current was set to 0 above, so this emits pageChanged even if page 1 was on view before. An
    // empty report stays at 0.
    gotoPage(1);
    if (d->complete)
        Q_EMIT generationFinished(pageCount());
}

bool Viewer::generating() const
{
    return d->timer != 0;
}

void Viewer::timerEvent(QTimerEvent *event)
{
    // Timers of the base class arrive here as well and are passed on.
    if (event->timerId() != d->timer)
        return QAbstractScrollArea::timerEvent(event);
    QElapsedTimer clock;
    clock.start();
    try {
        Page page;
        while (clock.elapsed() < kSliceMs) {
            if (!d->engine->nextPage(page)) {
                d->complete = true;
                break;
            }
            d->pages.append(page);
        }
    } catch (const std::exception &error) {
        // Exceptions must not cross the event loop: stop with what there is.
        d->complete = true;
        setStatus(QString::fromUtf8(error.what()));
    }
    if (d->complete) {
        killTimer(d->timer);
        d->timer = 0;
        d->engine.reset();
        // The total is known now, so the page on view is drawn again with it.
        d->cachePage = 0;
        viewport()->update();
        setStatus(d->pageStatus.arg(d->current).arg(pageCount()));
        Q_EMIT generationFinished(pageCount());
    } else {
        setStatus(d->generatingStatus.arg(pageCount()));
    }
}

// Blocks until the last page is made, and errors go to the caller. Without a running timer there
// is nothing to finish.
void Viewer::finishGeneration()
{
    if (!d->timer)
        return;
    killTimer(d->timer);
    d->timer = 0;
    Page page;
    while (d->engine->nextPage(page))
        d->pages.append(page);
    d->engine.reset();
    d->complete = true;
    d->cachePage = 0;
    viewport()->update();
    setStatus(d->pageStatus.arg(d->current).arg(pageCount()));
    Q_EMIT generationFinished(pageCount());
}

int Viewer::pageCount() const
{
    return d->pages.count();
}

bool Viewer::complete() const
{
    return d->complete;
}

int Viewer::absolutePageNo() const
{
    return d->current;
}

std::shared_ptr<const Page> Viewer::page(int pageNo) const
{
    return d->pages.page(pageNo);
}

void Viewer::gotoPage(int pageNo)
{
    // A page beyond those made so far forces the whole run to its end. With 3 pages ready and 8 in
    // the report, a request for 10 finishes the run and lands on 8.
    if (pageNo > pageCount() && !d->complete)
        finishGeneration();
    // std::clamp needs its lower bound no greater than the upper, so an empty store is handled
    // apart.
    const int target = pageCount() == 0 ? 0 : std::clamp(pageNo, 1, pageCount());
    const bool changed = target != d->current;
    d->current = target;
    updateGeometry_();
    viewport()->update();
    if (d->complete)
        setStatus(d->pageStatus.arg(d->current).arg(pageCount()));
    else
        setStatus(d->generatingStatus.arg(pageCount()));
    if (changed)
        Q_EMIT pageChanged(d->current);
}

void Viewer::firstPage()
{
    gotoPage(1);
}

void Viewer::priorPage()
{
    // On page 1 this asks for page 0, which gotoPage clamps back to 1.
    gotoPage(d->current - 1);
}

void Viewer::nextPage()
{
    // On the last page made so far this completes the run first, even if just one more page is
    // wanted.
    gotoPage(d->current + 1);
}

void Viewer::lastPage()
{
    // Has to come before pageCount() is read, which until then counts only the pages made so far.
    finishGeneration();
    gotoPage(pageCount());
}

Viewer::ZoomMode Viewer::zoomMode() const
{
    return d->mode;
}

void Viewer::setZoomMode(ZoomMode mode)
{
    d->mode = mode;
    updateGeometry_();
    viewport()->update();
}

void Viewer::setZoomPercentage(int percent)
{
    d->mode = ZoomMode::Percentage;
    // Also leaves the fitting modes, so the scale no longer follows the window size.
    d->percent = std::clamp(percent, 5, 800);
    updateGeometry_();
    viewport()->update();
}

// In the first text %1 is the page and %2 the count; in the second %1 is the number of pages made.
// The status on show keeps its wording until it is next set.
void Viewer::setStatusTexts(const QString &pageOfCount, const QString &generating)
{
    d->pageStatus = pageOfCount;
    d->generatingStatus = generating;
}

QString Viewer::status() const
{
    return d->status;
}

void Viewer::setStatus(const QString &status)
{
    if (status == d->status)
        return;
    d->status = status;
    Q_EMIT statusChanged(status);
}

// Without a report an A4 sheet in millimetres stands in, so the geometry can still be worked out.
QSizeF pageSizeOf(const Report *report)
{
    return report ? report->layout().page.size : QSizeF(210, 297);
}

double Viewer::dotsPerMm() const
{
    const QSizeF size = pageSizeOf(d->report);
    const double screen = logicalDpiX() / 25.4;
    const QSize area = viewport()->size();
    switch (d->mode) {
    case ZoomMode::Percentage:
        return screen * d->percent / 100.0;
    case ZoomMode::PageWidth:
        // A viewport 900 px wide and a 210 mm page give (900 - 60) / 210 = 4 px per mm. The lower
        // bound keeps the scale positive when the viewport is narrower than the two gaps.
        return std::max(0.05, (area.width() - 2.0 * kGap) / size.width());
    case ZoomMode::WholePage:
        // The tighter direction decides: at 900 x 654 px an A4 page gets min(4, 594 / 297) = 2.
        return std::max(0.05, std::min((area.width() - 2.0 * kGap) / size.width(),
                                       (area.height() - 2.0 * kGap) / size.height()));
    }
    return screen;
}

int Viewer::zoomPercentage() const
{
    // At 96 dpi 100 % is about 3.78 px per mm, so a fitted scale of 4 reads as 106.
    return int(std::lround(dotsPerMm() / (logicalDpiX() / 25.4) * 100));
}

void Viewer::updateGeometry_()
{
    const QSizeF size = pageSizeOf(d->report) * dotsPerMm();
    const QSize area = viewport()->size();
    const int width = int(std::ceil(size.width())) + 2 * kGap;
    const int height = int(std::ceil(size.height())) + 2 * kGap;
    // The range is what does not fit. A4 at 4 px per mm needs 900 x 1248 px with its gaps, so in
    // 900 x 654 it scrolls 0 across and 594 down.
    horizontalScrollBar()->setRange(0, std::max(0, width - area.width()));
    horizontalScrollBar()->setPageStep(area.width());
    verticalScrollBar()->setRange(0, std::max(0, height - area.height()));
    verticalScrollBar()->setPageStep(area.height());
}

QImage Viewer::renderPage(int pageNo, double dotsPerMm) const
{
    const std::shared_ptr<const Page> p = page(pageNo);
    // A page that the store does not give yields a null image.
    if (!p)
        return {};
    QImage image(QSize(int(std::ceil(p->size.width() * dotsPerMm)), int(std::ceil(p->size.height() * dotsPerMm))),
                 QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so the paper has to be filled before drawing.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    PageRenderer::render(painter, *p, d->complete ? pageCount() : 0, dotsPerMm);
    return image;
}

void Viewer::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    if (d->current < 1)
        return;
    const double scale = dotsPerMm();
    const int count = d->complete ? pageCount() : 0;
    const qreal ratio = devicePixelRatioF();
    // Scrolling changes none of these, so it redraws from the cache without rendering the page
    // again.
    if (d->cachePage != d->current || d->cacheScale != scale || d->cacheCount != count) {
        QImage image;
        try {
            // Rendered in device pixels: at a ratio of 2 a page 840 px wide becomes 1680. Setting
            // the ratio on the image below brings its logical size back to 840.
            image = renderPage(d->current, scale * ratio);
        } catch (const std::exception &error) {
            // Exceptions must not leave a paint event: the page area says why it is empty.
            d->cachePage = 0;
            const QString message = QString::fromUtf8(error.what());
            painter.drawText(viewport()->rect(), Qt::AlignCenter | Qt::TextWordWrap, message);
            setStatus(message);
            return;
        }
        image.setDevicePixelRatio(ratio);
        d->cache = QPixmap::fromImage(image);
        d->cachePage = d->current;
        d->cacheScale = scale;
        d->cacheCount = count;
    }
    const QSizeF size = d->cache.deviceIndependentSize();
    // Centred when there is room: 840 px in 1000 starts at 80. Otherwise the page starts at the
    // gap, shifted by the scroll position.
    const int x = std::max(kGap, int((viewport()->width() - size.width()) / 2)) - horizontalScrollBar()->value();
    const int y = kGap - verticalScrollBar()->value();
    painter.fillRect(QRectF(QPointF(x, y), size), palette().color(QPalette::Base));
    painter.drawPixmap(QPoint(x, y), d->cache);
}

void Viewer::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // In the fitting modes the scale depends on the viewport, so the scroll ranges have to be
    // worked out again.
    updateGeometry_();
}

// The offsets are not needed, as paintEvent reads the scroll bars itself.
void Viewer::scrollContentsBy(int, int)
{
    viewport()->update();
}

bool Viewer::print()
{
    if (!d->report)
        throw Error(u"The viewer has no report"_s);
    // printPages takes its page range from the store, so the store has to be full. The stored
    // pages are printed as they are, with no new run of the report.
    finishGeneration();
    return printPages(*d->report, &d->pages, this);
}

} // namespace report
