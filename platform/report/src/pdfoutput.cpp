#include "output.h"
#include "pdfwriter.h"
#include "report/error.h"

#include "files/atomicfile.h"

#include <QFileInfo>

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

    try {
        // Beside the final name until complete: a failure, a full disk or a
        // killed process never leaves half a document or loses the previous one.
        files::AtomicFile file(path, files::AtomicFile::Streams::WriteInPlace);   // streamed: a pipe may take it
        try {
            PdfWriter writer(file.device(), {report.layout().documentName, u"norda report"_s,
                                             QDateTime::currentDateTime()});
            streamPages(report, passes, 1, pageCount, [&](const Page &page) { writer.addPage(page, pageCount); });
            writer.finish();
        } catch (const pdf::Document::WriteFailed &) {
            // commit() below refuses the file and says why
        }
        file.commit();
    } catch (const files::WriteError &error) {
        throw Error(u"The PDF file \"%1\" cannot be written: %2"_s.arg(error.path(), error.reason()));
    }
}

} // namespace report
