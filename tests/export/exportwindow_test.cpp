// PDF export, the overwrite question, opening a workbook for the user, and
// the "Exportar" window driven by clicks.
#include "exportfixture.h"
#include "testsupport/faults.h"

#include "reportframe/exportmessages.h"
#include "reportframe/tf_print_form5.h"
#include "reportframe/tf_relatorioexportar.h"

#include "db/query.h"
#include "report/memorypipeline.h"
#include "report/report.h"

#include <QComboBox>
#include <QDir>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// The layout has one detail band that prints NOME. The pipeline name "Itens" and the field name
// have to match what SetUp passes to setPipeline and setFieldNames, because the report finds its
// rows by these names.
const char layout[] = R"({
  "documentName": "Itens",
  "page": { "paper": "A4", "orientation": "portrait" },
  "report": {
    "name": "itens",
    "pipeline": "Itens",
    "bands": [
      { "type": "detail", "height": 10, "elements": [
        { "type": "field", "field": "NOME", "left": 0, "top": 0, "width": 60, "height": 5 } ] }
    ]
  }
})";

// These three texts are compared exactly, down to the space before the line break.
const QString success = u"Relatório exportado com sucesso"_s;
const QString overwrite = u"O Arquivo informado já existe. \nDeseja sobrescrever o arquivo existente?"_s;
const QString question = u"Exportação concluída! \nDeseja visualizar a planilha?"_s;

// Runs pdftotext with "-" as its output, so the text comes back on standard output instead of in a
// second file. The wait is limited to 30 seconds and its result is not checked: if the tool cannot
// start, the string is empty and the caller's contains checks fail.
QString pdfText(const QString &file)
{
    QProcess p;
    p.start(u"pdftotext"_s, {file, u"-"_s});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A file that cannot be opened reads as empty, so a missing export shows up as a failed startsWith
// check.
QByteArray contents(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The same two names are held twice: in memory for the report and in the database for the workbook
// query. rows is declared before rep because the report keeps a pointer to it; members are
// destroyed in reverse order, so the report goes first.
class ExportWindowTest : public ExportFixture {
protected:
    void SetUp() override
    {
        ExportFixture::SetUp();
        insert(u"Alcatra"_s, u"1"_s, 10.0, 1, QVariant());
        insert(u"Picanha"_s, u"2"_s, 20.0, 2, QVariant());
        QFile file(path(u"itens.json"_s));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(layout);
        // QFile buffers what is written, so the file has to be closed before loadLayout reads it
        // by name.
        file.close();
        rows.setFieldNames({u"NOME"_s});
        rows.appendRow({u"Alcatra"_s});
        rows.appendRow({u"Picanha"_s});
        rep.loadLayout(file.fileName());
        rep.setPipeline(u"Itens"_s, &rows);
        query.setSql(u"select nome, codigo from itens order by nome"_s);
        // Opened after the inserts, so that both rows are in the result.
        query.open();
    }

    report::MemoryPipeline rows;
    report::Report rep;
    db::Query query;
    TF_Print_Form5 window;
};

TEST_F(ExportWindowTest, PdfAndExcelAskBeforeOverwriting)
{
    // boxes is the full sequence of message texts a case may show. A "No" ends after the question,
    // a "Yes" goes on to the success message.
    struct Case {
        const char *name;
        bool pdf;
        QString answer;
        QStringList boxes;
        bool replaced;
    } cases[] = {
        {"pdf, no", true, u"&No"_s, {overwrite}, false},
        {"pdf, yes", true, u"&Yes"_s, {overwrite, success}, true},
        {"excel, no", false, u"&No"_s, {overwrite}, false},
        {"excel, yes", false, u"&Yes"_s, {overwrite, success}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The case name doubles as the file name, so the cases do not share a file. It has no
        // extension, and the content is later found under exactly this name, so neither method
        // adds one.
        const QString file = path(QString::fromLatin1(c.name));
        QFile old(file);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        ModalScript script;
        // One answer is scripted, for the question. The success box that follows a "Yes" has no
        // step of its own and is still recorded in texts().
        script.click(c.answer);
        if (c.pdf)
            window.exportar_pdf(rep, file);
        else
            window.exportar_excel(query, file, 0);
        EXPECT_EQ(script.texts(), c.boxes);
        // Stops the test before seen()[0] is read from an empty list.
        ASSERT_FALSE(script.seen().empty());
        EXPECT_EQ(script.seen()[0].title, u"Warning"_s);
        EXPECT_EQ(script.seen()[0].icon, QMessageBox::Warning);
        EXPECT_EQ(script.seen()[0].buttons, (QStringList{u"&Yes"_s, u"&No"_s}));
        // After "No" the file must still hold the three bytes "old"; after "Yes" it must hold
        // something else.
        EXPECT_EQ(contents(file) != "old", c.replaced);
        if (c.replaced) {
            // A PDF begins with "%PDF". An .xlsx workbook is a zip package, which begins with
            // "PK".
            EXPECT_TRUE(contents(file).startsWith(c.pdf ? "%PDF" : "PK"));
        }
    }
    EXPECT_TRUE(hooked.isEmpty());
}

TEST_F(ExportWindowTest, PdfHoldsTheReportAndAnUnwritablePathGoesToTheHook)
{
    const QString file = path(u"itens.pdf"_s);
    ModalScript script;
    window.exportar_pdf(rep, file);
    EXPECT_EQ(script.texts(), QStringList{success});
    EXPECT_EQ(script.seen()[0].title, u"Information"_s);
    EXPECT_EQ(rep.deviceType(), u"PDFFile"_s);
    const QString text = pdfText(file);
    EXPECT_TRUE(text.contains(u"Alcatra"_s) && text.contains(u"Picanha"_s)) << text.toStdString();

    // The folder sem/pasta is not created here, so the file cannot be written. guarded passes the
    // failure on to the hook, and texts() still holds just the success message of the first
    // export.
    ui::guarded(&window, [&] { window.exportar_pdf(rep, path(u"sem/pasta/itens.pdf"_s)); });
    EXPECT_EQ(script.texts(), QStringList{success});
    EXPECT_EQ(hooked.size(), 1);
}

// Four ways of writing a file run into the same size limit. Whoever reports the failure, the old
// file must survive and no partial file may stay beside it.
TEST_F(ExportWindowTest, OnAFullDiskEveryExportFailsAndKeepsThePreviousFile)
{
    // At 17 bytes this fits under the 1024-byte limit set below, and it is written before that
    // limit applies.
    const QByteArray previous = "the previous file";
    // exportar_excel2 reports a failure in a message box of its own, so its hook count is 0. The
    // other three let the failure out to the hook, so theirs is 1.
    const struct Case {
        const char *name;
        std::function<void(const QString &)> run;
        QStringList boxes;
        int hooked;   // failures that reach the application hook
    } cases[] = {
        {"pdf", [&](const QString &file) { window.exportar_pdf(rep, file); }, {overwrite}, 1},
        {"workbook", [&](const QString &file) { window.exportar_excel2(query, file); },
         {reportframe::exportmessages::erroGerarArquivo()}, 0},
        {"workbook by content", [&](const QString &file) { window.exportar_excel(query, file, 0); }, {overwrite}, 1},
        {"printed to a file",
         [&](const QString &file) {
             // The "pdf" case has already used this report and exportar_pdf leaves its device type
             // at PDFFile, so the printer has to be selected again. The print dialog is turned off
             // because no script step would answer it.
             rep.setDeviceType(u"Printer"_s);
             rep.setAllowPrintToFile(true);
             rep.setShowPrintDialog(false);
             rep.setTextFileName(file);
             rep.print();
         },
         {}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(u"saida"_s);
        testsupport::writeFile(file, previous);
        // The list collects failures across cases, so it is emptied to make the count below belong
        // to this case alone.
        hooked.clear();
        ModalScript script;
        // value(0) gives an empty string when no box is expected, as in the printing case, where
        // an index would be out of range. Answering "Yes" takes the export past the question, so
        // that it fails while writing.
        if (c.boxes.value(0) == overwrite)
            script.click(u"&Yes"_s);
        {
            // The inner block ends the limit together with the object, before the checks and
            // before the next case writes its starting file.
            testsupport::FileSizeLimit fullDisk(1024);
            ui::guarded(&window, [&] { c.run(file); });
        }
        EXPECT_EQ(script.texts(), c.boxes);
        ASSERT_EQ(hooked.size(), c.hooked);
        if (c.hooked) {
            EXPECT_TRUE(hooked[0].contains(file)) << hooked[0].toStdString();
        }
        EXPECT_EQ(testsupport::fileContent(file), previous);
        // The pattern also matches longer names that start with "saida", so a temporary file left
        // behind under such a name would fail the test.
        EXPECT_EQ(QDir(dir.path()).entryList({u"saida*"_s}, QDir::Files), QStringList{u"saida"_s});
    }
}

TEST_F(ExportWindowTest, OpeningAWorkbookTriesTheDesktopThenLibreOfficeThenWarns)
{
    // The name has a leading dash, a space and a semicolon. The expected lists hold the path as
    // one argument, so it has to reach the program whole and not be split or read as an option.
    const QString file = path(u"-planilha; rm x.xlsx"_s);
    const QString absolute = QFileInfo(file).absoluteFilePath();
    const QString warning = u"Não foi possível iniciar o Microsoft Excel ou o OpenOffice.\n"
                            u"Verifique se algum destes softwares estão instalado!"_s;
    struct Case {
        const char *name;
        // No value stands for a missing xdg-mime. A bare line break stands for one that ran but
        // named no handler. Both lead to soffice.
        std::optional<QString> handler;
        QStringList startable;
        bool throws;
        // Holds successful starts only: in "handler that does not start", xdg-open is tried
        // without success and the list has just the soffice entry.
        QList<QStringList> started;
        bool warned;
    } cases[] = {
        {"desktop handler", u"libreoffice-calc.desktop\n"_s, {u"xdg-open"_s, u"soffice"_s}, false,
         {{u"xdg-open"_s, absolute}}, false},
        {"no handler for .xlsx", u"\n"_s, {u"xdg-open"_s, u"soffice"_s}, false, {{u"soffice"_s, absolute}}, false},
        {"xdg-mime missing", std::nullopt, {u"soffice"_s}, false, {{u"soffice"_s, absolute}}, false},
        {"handler that does not start", u"calc.desktop"_s, {u"soffice"_s}, false, {{u"soffice"_s, absolute}}, false},
        {"neither", std::nullopt, {}, false, {}, true},
        {"processes failing", u"calc.desktop"_s, {}, true, {}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The runner is shared by the cases, so its whole state is set again for each one.
        runner->desktopHandler = c.handler;
        runner->startable = c.startable;
        runner->throws = c.throws;
        runner->started.clear();
        ModalScript script;
        window.AbrirPlanilha(file);
        EXPECT_EQ(runner->started, c.started);
        ASSERT_EQ(script.seen().size(), c.warned ? 1u : 0u);
        if (c.warned) {
            EXPECT_EQ(script.seen()[0].title, u".:: Advertência ::."_s);
            EXPECT_EQ(script.seen()[0].text, warning);
            EXPECT_EQ(script.seen()[0].icon, QMessageBox::Warning);
            EXPECT_EQ(script.seen()[0].buttons, QStringList{u"OK"_s});
        }
    }
    // Even the case where starting a process throws ends in the warning box, so nothing reaches
    // the hook.
    EXPECT_TRUE(hooked.isEmpty());
}

TEST_F(ExportWindowTest, ExportWindowSavesInTheChosenFormatAndStaysOpen)
{
    const QString typed = path(u"relatorio"_s);
    const QString typedPdf = path(u"relatorio.pdf"_s);
    TF_RelatorioExportar *seen = nullptr;
    bool focusInPath = false;
    ModalScript script;
    // Steps are used up in the order in which modal windows appear. The first one drives the
    // export window, and each box raised by a click inside it takes the next step while the first
    // is still running. The order of the clicks below must therefore follow the order of the mouse
    // clicks.
    script
        .then([&](QWidget *w) {
            seen = qobject_cast<TF_RelatorioExportar *>(w);
            ASSERT_TRUE(seen);
            EXPECT_EQ(F_RelatorioExportar, seen);
            EXPECT_EQ(F_Print_Form5, seen->printForm());
            EXPECT_FALSE(seen->printForm()->isVisible());
            // This is the 7 passed to exportar_relatorio, although the query has two columns.
            EXPECT_EQ(seen->NumeroTotalColunas, 7);
            EXPECT_EQ(seen->cxComboFormaExportar->currentText(), u"Excel"_s);
            QTest::mouseClick(seen->B_Localiza, Qt::LeftButton);   // empty path
            // Read here because the window is gone once exportar_relatorio returns. focusWidget()
            // gives the window's own focus child, even when the window is not the active one.
            focusInPath = seen->focusWidget() == seen->caminho;
            seen->caminho->setText(typed);
            QTest::mouseClick(seen->B_Localiza, Qt::LeftButton);   // workbook
            QTest::mouseClick(seen->B_Localiza, Qt::LeftButton);   // again, not asked
            seen->cxComboFormaExportar->setCurrentIndex(1);
            // The path already ends in .pdf and the extension is added all the same, so the file
            // is relatorio.pdf.pdf.
            seen->caminho->setText(typedPdf);
            QTest::mouseClick(seen->B_Localiza, Qt::LeftButton);   // PDF
            QTest::mouseClick(seen->B_Localiza, Qt::LeftButton);   // again, asked
            EXPECT_TRUE(seen->isVisible());
            // Closing the window ends the modal run and lets exportar_relatorio return.
            QTest::mouseClick(seen->B_Sair, Qt::LeftButton);
        })
        .click(u"OK"_s)
        .click(u"&No"_s)
        .click(u"&No"_s)
        .click(u"OK"_s)
        .click(u"&Yes"_s)
        .click(u"OK"_s);
    window.exportar_relatorio(query, rep, 7);

    // The pointer is only tested for null from here on, as the window it pointed to has been
    // closed.
    ASSERT_TRUE(seen);
    EXPECT_TRUE(focusInPath);
    QStringList texts = script.texts();
    // The first entry belongs to the export window itself, not to a message box.
    texts.removeFirst();
    // In order: the empty path, two workbook exports that replace the file without asking, the
    // first PDF, then the second PDF with its overwrite question.
    EXPECT_EQ(texts, (QStringList{u"Não foi informado o caminho para salvar o arquivo. Por favor, verifique!"_s,
                                  question, question, success, overwrite, success}));
    EXPECT_EQ(F_RelatorioExportar, nullptr);
    EXPECT_EQ(F_Print_Form5, nullptr);
    EXPECT_TRUE(contents(typed).startsWith("PK"));
    EXPECT_TRUE(contents(path(u"relatorio.pdf.pdf"_s)).startsWith("%PDF"));
    EXPECT_FALSE(QFileInfo::exists(typedPdf));
    EXPECT_TRUE(hooked.isEmpty());
}

TEST_F(ExportWindowTest, ExportWindowLayoutAndSaveDialog)
{
    TF_RelatorioExportar exportar;
    exportar.cxComboFormaExportar->setCurrentIndex(1);   // showing selects "Excel"
    exportar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&exportar));
    EXPECT_EQ(exportar.windowTitle(), u"Exportar"_s);
    EXPECT_EQ(exportar.size(), QSize(489, 168));
    EXPECT_EQ(exportar.B_Localiza->text(), u"&Salvar"_s);
    EXPECT_FALSE(exportar.b_detalhe->isVisible());
    EXPECT_FALSE(exportar.b_imprime->isVisible());
    EXPECT_EQ(exportar.cxComboFormaExportar->count(), 2);
    EXPECT_EQ(exportar.cxComboFormaExportar->itemText(1), u"PDF"_s);
    EXPECT_EQ(exportar.cxComboFormaExportar->currentIndex(), 0);

    // A platform dialog is no widget that a test can drive.
    exportar.SaveDialog1->setOption(QFileDialog::DontUseNativeDialog);
    bool answered = false;
    // Queued before the click, because the click does not return while the dialog is open. The
    // timer fires inside the dialog's own event loop.
    QTimer::singleShot(0, [&] {
        QFileDialog *dialog = exportar.SaveDialog1;
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->isVisible(); }, 5000));
        // With the directory set, the bare name typed below ends up in the test's folder.
        dialog->setDirectory(dir.path());
        // "fileNameEdit" and "buttonBox" are object names inside Qt's own file dialog, so these
        // lookups need the non-native dialog chosen above.
        auto *name = dialog->findChild<QLineEdit *>(u"fileNameEdit"_s);
        ASSERT_TRUE(name);
        QTest::keyClicks(name, u"planilha"_s);
        auto *buttons = dialog->findChild<QDialogButtonBox *>(u"buttonBox"_s);
        ASSERT_TRUE(buttons);
        QTest::mouseClick(buttons->button(QDialogButtonBox::Save), Qt::LeftButton);
        // Save closes the dialog if it accepts the name. If not, the dialog is rejected, so the
        // test fails instead of hanging in the click.
        answered = !dialog->isVisible();
        if (!answered)
            dialog->reject();
    });
    QTest::mouseClick(exportar.b_arquivo, Qt::LeftButton);
    EXPECT_TRUE(answered);
    // Just "planilha" was typed. The .xlsx comes from the dialog, with Excel as the selected
    // format.
    EXPECT_EQ(exportar.caminho->text(), path(u"planilha.xlsx"_s));
}

} // namespace
