#include "output.h"
#include "report/error.h"

#include "files/atomicfile.h"

#include <QPainter>
#include <QPdfWriter>

namespace report {

using namespace Qt::StringLiterals;

QPageLayout paperLayout(const PageSetup &setup)
{
    // Zero margins: the engine positions everything from the paper's corner.
    return QPageLayout(QPageSize(setup.size, QPageSize::Millimeter), QPageLayout::Portrait, QMarginsF(),
                       QPageLayout::Millimeter);
}

void writePdf(Report &report, const QString &path)
{
    if (path.isEmpty())
        throw Error(u"No file name was given for the PDF"_s);
    PassRunner passes(report);
    const int pageCount = passes.countPages();

    try {
        // Beside the final name until complete: a failure, a full disk or a
        // killed process never leaves half a document or loses the previous one.
        files::AtomicFile file(path);
        QPdfWriter writer(&file.device());
        writer.setPageLayout(paperLayout(report.layout().page));
        writer.setResolution(1200);
        writer.setTitle(report.layout().documentName);
        writer.setCreator(u"norda report"_s);
        QPainter painter;
        if (!painter.begin(&writer))
            throw Error(u"The PDF file \"%1\" cannot be written"_s.arg(path));
        streamPages(report, passes, writer, painter, pageCount, 1, pageCount);
        painter.end();
        file.commit();
    } catch (const files::WriteError &error) {
        throw Error(u"The PDF file \"%1\" cannot be written: %2"_s.arg(error.path(), error.reason()));
    }
}

} // namespace report
