#include "output.h"
#include "pagestore.h"
#include "report/error.h"

#include "files/atomicfile.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QStandardPaths>
#include <algorithm>
#include <cmath>

#include <optional>

namespace report {

using namespace Qt::StringLiterals;

namespace {

bool endsWithPdfTrailer(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() < 16)
        return false;
    file.seek(file.size() - 16);
    return file.read(16).trimmed().endsWith("%%EOF");
}

// The layout's paper by its name and orientation. A printer given a custom
// size has it replaced by the print dialog with the locale's default paper.
QPageLayout printerLayout(const PageSetup &setup)
{
    const QSizeF portrait(std::min(setup.size.width(), setup.size.height()),
                          std::max(setup.size.width(), setup.size.height()));   // mm
    const auto close = [&portrait](const QPageSize &named) {
        const QSizeF size = named.size(QPageSize::Millimeter);
        return std::abs(size.width() - portrait.width()) < 1 && std::abs(size.height() - portrait.height()) < 1;
    };
    QPageSize paper;
    for (int id = 0; id <= QPageSize::LastPageSize && !paper.isValid(); ++id) {
        const QPageSize named {QPageSize::PageSizeId(id)};
        if (QPageSize::key(named.id()).compare(setup.paper, Qt::CaseInsensitive) == 0 && close(named))
            paper = named;
    }
    if (!paper.isValid())
        paper = QPageSize(portrait, QPageSize::Millimeter, setup.paper, QPageSize::FuzzyMatch);
    const auto orientation = setup.size.width() > setup.size.height() ? QPageLayout::Landscape : QPageLayout::Portrait;
    // Zero margins: the engine positions everything from the paper's corner.
    return QPageLayout(paper, orientation, QMarginsF(), QPageLayout::Millimeter);
}

// What the print dialog proposes for printing to a file: the layout's file
// name in the user's documents folder (the home folder where there is none).
QString proposedFileName(const Layout &layout)
{
    const QString name = layout.defaultFileName.isEmpty() ? layout.documentName + u".pdf"_s : layout.defaultFileName;
    if (QDir::isAbsolutePath(name))
        return name;
    const QDir documents(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    return (documents.exists() ? documents : QDir::home()).filePath(name);
}

} // namespace

bool printPages(Report &report, const PageStore *pages, QWidget *dialogParent)
{
    PassRunner passes(report);
    const int pageCount = pages ? pages->count() : passes.countPages();

    QPrinter printer(QPrinter::HighResolution);
    const bool dialogToFile = report.showPrintDialog() && report.allowPrintToFile();
    if (dialogToFile)   // the dialog's file field; the printer stays its first choice
        printer.setOutputFileName(report.textFileName().isEmpty() ? proposedFileName(report.layout())
                                                                  : report.textFileName());
    printer.setFullPage(true);
    printer.setPageLayout(printerLayout(report.layout().page));
    printer.setDocName(report.layout().documentName);
    printer.setFromTo(1, pageCount);

    if (report.showPrintDialog()) {
        QPrintDialog dialog(&printer, dialogParent);
        QAbstractPrintDialog::PrintDialogOptions options = QAbstractPrintDialog::PrintPageRange;
        if (report.allowPrintToFile())
            options |= QAbstractPrintDialog::PrintToFile;
        dialog.setOptions(options);
        dialog.setMinMax(1, pageCount);
        if (dialog.exec() != QDialog::Accepted)
            return false;
    } else if (!report.textFileName().isEmpty()) {
        if (!report.allowPrintToFile())
            throw Error(u"This report may not be printed to a file"_s);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(report.textFileName());
    }

    int from = 1, to = pageCount;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = printer.fromPage();
        to = std::min(printer.toPage(), pageCount);
    }
    // A file is printed beside its final name and moved into place when whole.
    std::optional<files::AtomicFile> file;
    if (!printer.outputFileName().isEmpty()) {
        try {
            file.emplace(printer.outputFileName());
        } catch (const files::WriteError &error) {
            throw Error(error.message());
        }
        printer.setOutputFileName(file->tempPath());
    }
    if (!printer.isValid())
        throw Error(u"No printer is available"_s);

    QPainter painter;
    if (!painter.begin(&printer))
        throw Error(u"The printer \"%1\" could not be started"_s.arg(printer.printerName()));
    bool first = true;
    auto print = [&](const Page &page) {
        if (!first)
            printer.newPage();
        first = false;
        renderToDevice(painter, page, pageCount, printer);
    };
    if (pages) {
        for (int number = std::max(from, 1); number <= to; ++number)
            print(*pages->page(number));
    } else {
        streamPages(report, passes, from, to, print);
    }
    painter.end();
    if (file) {
        // The printer's PDF engine does not report failed writes: a document
        // without its trailer is one the disk could not take.
        if (!endsWithPdfTrailer(file->tempPath()))
            throw Error(u"The file \"%1\" cannot be written: the document was cut short (is the disk full?)"_s.arg(
                file->path()));
        try {
            file->commit();
        } catch (const files::WriteError &error) {
            throw Error(error.message());
        }
    }
    return true;
}

} // namespace report
