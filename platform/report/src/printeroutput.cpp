#include "output.h"
#include "report/error.h"
#include <QFile>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

namespace report {

using namespace Qt::StringLiterals;

QPageLayout paperLayout(const PageSetup &setup)
{
    // Zero margins: the engine positions everything from the paper's corner.
    return QPageLayout(QPageSize(setup.size, QPageSize::Millimeter), QPageLayout::Portrait, QMarginsF(),
                       QPageLayout::Millimeter);
}

bool printPages(Report &report, const std::vector<Page> *pages, QWidget *dialogParent)
{
    PassRunner passes(report);
    const int pageCount = pages ? int(pages->size()) : passes.countPages();

    QPrinter printer(QPrinter::HighResolution);
    printer.setFullPage(true);
    printer.setPageLayout(paperLayout(report.layout().page));
    printer.setDocName(report.layout().documentName);
    printer.setFromTo(1, pageCount);

    if (report.showPrintDialog()) {
        QPrintDialog dialog(&printer, dialogParent);
        QAbstractPrintDialog::PrintDialogOptions options = QAbstractPrintDialog::PrintPageRange;
        if (report.allowPrintToFile())
            options |= QAbstractPrintDialog::PrintToFile;
        dialog.setOptions(options);
        dialog.setMinMax(1, pageCount);
        if (!report.allowPrintToFile() && !report.textFileName().isEmpty())
            printer.setOutputFileName({});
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
    bool first = true;
    auto print = [&](const Page &page) {
        if (!first)
            printer.newPage();
        first = false;
        renderToDevice(painter, page, pageCount, printer);
    };
    if (pages) {
        for (const Page &page : *pages)
            if (page.number >= from && page.number <= to)
                print(page);
    } else {
        streamPages(report, passes, from, to, print);
    }
    painter.end();
    return true;
}

} // namespace report
