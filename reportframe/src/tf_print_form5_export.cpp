// The export routines of TF_Print_Form5: PDF, the two workbooks, opening a
// workbook for the user, and the export options window.
#include "reportframe/tf_print_form5.h"

#include "reportframe/exportmessages.h"
#include "reportframe/spreadsheetlauncher.h"
#include "reportframe/tf_relatorioexportar.h"
#include "reportframe/xlsxcontentexport.h"
#include "reportframe/xlsxexport.h"
#include "xlscomponent.h"

#include "report/report.h"
#include "ui/application.h"
#include "ui/messagebox.h"

#include <QFileInfo>

#include <memory>

using namespace Qt::StringLiterals;
using namespace reportframe;

// Runs the report into a PDF file. It leaves the device, file name and dialog setting changed, so
// a caller that uses the report afterwards must restore them, as the preview does with
// KeepOutputSettings. Declining to overwrite returns before anything is touched.
void TF_Print_Form5::exportar_pdf(report::Report &report, const QString &path)
{
    if (QFileInfo::exists(path) && !exportmessages::askOverwrite(this))
        return;
    // The device, the file and the silenced dialog must be set before print, which reads them for
    // this run.
    report.setDeviceType(u"PDFFile"_s);
    report.setTextFileName(path);
    report.setShowPrintDialog(false);
    report.print();
    ui::MessageBox::information(this, exportmessages::sucesso());
}

// Writes the query to a workbook and offers to open it. An exception from the steps inside ends as
// one message, so callers cannot tell failure from success.
void TF_Print_Form5::exportar_excel2(db::Query &query, const QString &path)
{
    try {
        XlsComponent &xls = XlsComponent::of(this);
        // Set before AbrirPlanilha below, which takes the name from the component and not from
        // path.
        xls.setFileName(path);
        xls.appendSheet();
        XlsxExport writer(u"Relatório"_s);
        writer.setEmptySheetsAfter(xls.emptySheets());
        writer.write(query, path);
        if (exportmessages::askOpenSpreadsheet(this))
            AbrirPlanilha(xls.fileName());
    } catch (...) {
        ui::MessageBox::information(this, exportmessages::erroGerarArquivo());
    }
}

// Unlike exportar_excel2, lets a write error pass on to the caller and does not offer to open the
// result.
void TF_Print_Form5::exportar_excel(db::Query &query, const QString &path, int columnCount)
{
    if (QFileInfo::exists(path) && !exportmessages::askOverwrite(this))
        return;
    setCursor(Qt::WaitCursor);
    // Takes the wait cursor off this window also when the write throws.
    struct RestoreCursor {
        QWidget *window;
        ~RestoreCursor() { window->unsetCursor(); }
    } restore{this};
    XlsxContentExport(columnCount).write(query, path);
    ui::MessageBox::information(this, exportmessages::sucesso());
}

void TF_Print_Form5::exportar_relatorio(db::Query &query, report::Report &report, int columnCount)
{
    TF_RelatorioExportar::showFor(&query, &report, columnCount);
}

void TF_Print_Form5::AbrirPlanilha(const QString &path)
{
    try {
        // The office program is tried only when the desktop has no handler or its opener did not
        // start; the first success ends the search.
        if (AbrirPlanilhaExcel(path) || AbrirPlanilhaOpenOffice(path))
            return;
    } catch (...) {
        // Only the warning below reports a failure to open.
    }
    // Reached when both ways returned false or one of them threw.
    ui::guarded(this, [this] { exportmessages::warnNoSpreadsheetApplication(this); });
}

bool TF_Print_Form5::AbrirPlanilhaExcel(const QString &path)
{
    return SpreadsheetLauncher::openWithDesktop(path);
}

bool TF_Print_Form5::AbrirPlanilhaOpenOffice(const QString &path)
{
    return SpreadsheetLauncher::openWithOffice(path);
}
