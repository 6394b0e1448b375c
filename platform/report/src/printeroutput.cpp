#include "output.h"
#include "report/error.h"
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QStandardPaths>
#include <algorithm>
#include <cmath>

namespace report {

using namespace Qt::StringLiterals;

namespace {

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
// name in the user's documents folder.
QString proposedFileName(const Layout &layout)
{
    const QString name = layout.defaultFileName.isEmpty() ? layout.documentName + u".pdf"_s : layout.defaultFileName;
    if (QDir::isAbsolutePath(name))
        return name;
    return QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).filePath(name);
}

} // namespace

bool printPages(Report &report, const std::vector<Page> *pages, QWidget *dialogParent)
{
    PassRunner passes(report);
    const int pageCount = pages ? int(pages->size()) : passes.countPages();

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
    if (!printer.outputFileName().isEmpty()) {
        QFile probe(printer.outputFileName());
        if (!probe.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw Error(u"The file \"%1\" cannot be written: %2"_s.arg(printer.outputFileName(), probe.errorString()));
    }
    if (!printer.isValid())
        throw Error(u"No printer is available"_s);

    QPainter painter;
    if (!painter.begin(&printer))
        throw Error(u"The printer \"%1\" could not be started"_s.arg(printer.printerName()));
    if (pages) {
        bool first = true;
        for (const Page &page : *pages) {
            if (page.number < from || page.number > to)
                continue;
            if (!first)
                printer.newPage();
            first = false;
            renderToDevice(painter, page, pageCount, printer);
        }
    } else {
        streamPages(report, passes, printer, painter, pageCount, from, to);
    }
    painter.end();
    return true;
}

} // namespace report
