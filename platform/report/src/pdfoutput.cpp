#include "output.h"
#include "report/error.h"
#include <QFile>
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

    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Error(u"The PDF file \"%1\" cannot be written: %2"_s.arg(path, file.errorString()));
    try {
        QPdfWriter writer(&file);
        writer.setPageLayout(paperLayout(report.layout().page));
        writer.setResolution(1200);
        writer.setTitle(report.layout().documentName);
        writer.setCreator(u"norda report"_s);
        QPainter painter;
        if (!painter.begin(&writer))
            throw Error(u"The PDF file \"%1\" cannot be written"_s.arg(path));
        streamPages(report, passes, writer, painter, pageCount, 1, pageCount);
        painter.end();
    } catch (...) {
        // a handler or the data failed half-way: no truncated document stays behind
        file.close();
        file.remove();
        throw;
    }
    file.close();
    if (file.error() != QFileDevice::NoError)
        throw Error(u"The PDF file \"%1\" cannot be written: %2"_s.arg(path, file.errorString()));
}

} // namespace report
