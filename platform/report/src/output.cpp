#include "output.h"
#include "engine.h"
#include <QPagedPaintDevice>
#include <QPainter>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace report {

PassRunner::PassRunner(Report &report) : m_report(report)
{
    m_report.d->printDateTime = QDateTime::currentDateTime();
    m_start = m_report.d->snapshot();
}

void PassRunner::begin()
{
    m_report.d->restore(m_start);
}

int PassRunner::countPages()
{
    begin();
    Engine engine(m_report, false);
    Page page;
    while (engine.nextPage(page)) {
    }
    return engine.pagesFinished();
}

namespace {
// The PDF and print engines build every page in a fresh buffer of a few
// hundred kilobytes; with glibc's default heap padding each page returns its
// memory to the system and faults it in again. A larger pad during the job
// keeps that memory in the process (restored to glibc's default afterwards).
class HeapPadding {
public:
    HeapPadding()
    {
#if defined(__GLIBC__)
        mallopt(M_TOP_PAD, 32 * 1024 * 1024);
#endif
    }
    ~HeapPadding()
    {
#if defined(__GLIBC__)
        mallopt(M_TOP_PAD, 128 * 1024);
#endif
    }
};
} // namespace

void renderToDevice(QPainter &painter, const Page &page, int pageCount, const QPagedPaintDevice &device)
{
    const double dotsPerMm = device.logicalDpiX() / 25.4;
    PageRenderer::render(painter, page, pageCount, dotsPerMm);
}

void streamPages(Report &report, PassRunner &passes, QPagedPaintDevice &device, QPainter &painter,
                 int pageCount, int from, int to)
{
    HeapPadding padding;
    passes.begin();
    Engine engine(report, true);
    Page page;
    bool first = true;
    while (engine.nextPage(page)) {
        if (page.number < from)
            continue;
        if (page.number > to)
            break;
        if (!first)
            device.newPage();
        first = false;
        renderToDevice(painter, page, pageCount, device);
    }
}

} // namespace report
