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
// The PDF and print engines build every page in fresh buffers of a few
// hundred kilobytes; with glibc's defaults each page maps that memory from the
// system and unmaps it again, and page faults cost a fifth of the job. During
// the job the heap keeps it (glibc's default settings restored afterwards).
class HeapPadding {
public:
    HeapPadding()
    {
#if defined(__GLIBC__)
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
        mallopt(M_TOP_PAD, 16 * 1024 * 1024);
#endif
    }
    ~HeapPadding()
    {
#if defined(__GLIBC__)
        mallopt(M_TOP_PAD, 128 * 1024);
        mallopt(M_TRIM_THRESHOLD, 128 * 1024);
        mallopt(M_MMAP_THRESHOLD, 128 * 1024);
        malloc_trim(0);
#endif
    }
};
} // namespace

void renderToDevice(QPainter &painter, const Page &page, int pageCount, const QPagedPaintDevice &device)
{
    const double dotsPerMm = device.logicalDpiX() / 25.4;
    PageRenderer::render(painter, page, pageCount, dotsPerMm);
}

void streamPages(Report &report, PassRunner &passes, int from, int to,
                 const std::function<void(const Page &)> &output)
{
    HeapPadding padding;
    passes.begin();
    Engine engine(report, true);
    Page page;
    while (engine.nextPage(page)) {
        if (page.number < from)
            continue;
        if (page.number > to)
            break;
        output(page);
    }
}

} // namespace report
