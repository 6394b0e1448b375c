#include "output.h"
#include "pdfwriter.h"
#include "report/error.h"
#include <QFileInfo>
#include <QSaveFile>

namespace report {

using namespace Qt::StringLiterals;

void writePdf(Report &report, const QString &path)
{
    if (path.isEmpty())
        throw Error(u"No file name was given for the PDF"_s);
    if (QFileInfo(path).isDir())
        throw Error(u"The PDF file \"%1\" cannot be written: it is a folder"_s.arg(path));
    PassRunner passes(report);
    const int pageCount = passes.countPages();

    // Written beside the final name and renamed into place when complete: a
    // failure half-way (a handler, the data, a full disk) leaves no document.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw Error(u"The PDF file \"%1\" cannot be written: %2"_s.arg(path, file.errorString()));
    PdfWriter writer(file, path, {report.layout().documentName, u"norda report"_s, QDateTime::currentDateTime()});
    streamPages(report, passes, 1, pageCount, [&](const Page &page) { writer.addPage(page, pageCount); });
    writer.finish();
    if (!file.commit())
        throw Error(u"The PDF file \"%1\" cannot be written: %2"_s.arg(path, file.errorString()));
}

} // namespace report
