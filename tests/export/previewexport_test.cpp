// Export from the preview: the "Exportar" window opens on the report shown,
// with its rows for a workbook and its pages for a PDF, while the preview's
// own run is still going; the preview prints as before afterwards.
#include "exportfixture.h"

#include "reportframe/tf_preview.h"
#include "reportframe/tf_relatorioexportar.h"

#include "db/query.h"
#include "report/querypipeline.h"
#include "report/report.h"
#include "report/viewer.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QThread>

using namespace Qt::StringLiterals;

namespace {

const char layout[] = R"({
  "documentName": "Itens",
  "allowPrintToFile": true,
  "page": { "paper": "A4", "orientation": "portrait" },
  "report": {
    "name": "itens",
    "pipeline": "Itens",
    "bands": [
      { "type": "detail", "height": 10, "beforePrint": "detail", "elements": [
        { "type": "field", "field": "NOME", "left": 0, "top": 0, "width": 60, "height": 5 } ] }
    ]
  }
})";

constexpr int kRows = 300;   // a dozen pages
constexpr int kRowMicroseconds = 2000;   // a run long enough to be under way when the export starts

QStringList pdfPages(const QString &file)
{
    QProcess p;
    p.start(u"pdftotext"_s, {u"-layout"_s, file, u"-"_s});
    p.waitForFinished(30000);
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(u'\f');
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

class PreviewExportTest : public ExportFixture {
protected:
    void SetUp() override
    {
        ExportFixture::SetUp();
        for (int i = 1; i <= kRows; ++i)
            insert(u"Item %1"_s.arg(i, 3, 10, QChar(u'0')), QString::number(i), i * 1.5, i, QVariant());
        QFile file(path(u"itens.json"_s));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(layout);
        file.close();
        query.setSql(u"select nome, codigo from itens order by nome"_s);
        query.open();
        rep.loadLayout(file.fileName());
        rep.setPipeline(u"Itens"_s, &rows);
        rep.setDeviceType(u"Screen"_s);
        rep.setHandler(u"detail"_s, [](report::Report &) { QThread::usleep(kRowMicroseconds); });
    }

    db::Query query;
    report::QueryPipeline<db::Query> rows {query};
    report::Report rep;
};

TEST_F(PreviewExportTest, ExportsThisReportsRowsAndPagesAndThePreviewPrintsAsBefore)
{
    const QString pdf = path(u"itens"_s);
    const QString workbook = path(u"itens.xlsx"_s);
    const QString printed = path(u"impresso.pdf"_s);
    rep.setShowPrintDialog(false);
    rep.setTextFileName(printed);

    TF_Preview preview;
    report::Viewer *viewer = preview.ppViewer1;
    EXPECT_EQ(preview.B_Exportar->text(), u"E&xportar"_s);
    EXPECT_EQ(preview.B_Exportar->x(), preview.B_Imprime->x() + preview.B_Imprime->width());
    EXPECT_EQ(preview.PopupMenu1->actions().value(1), preview.Exportar1);
    EXPECT_EQ(preview.Exportar1->text(), u"Exportar..."_s);

    int pagesShown = 0;
    ModalScript script;
    script
        .then([&](QWidget *w) {
            ASSERT_EQ(w, &preview);
            ASSERT_TRUE(QTest::qWaitFor([&] { return preview.Executed(); }, 5000));
            // A run of the preview just started: page 1 is there, the rest to come.
            rep.print();
            ASSERT_TRUE(viewer->generating());
            QTest::keyClick(preview.focusWidget(), Qt::Key_E, Qt::ControlModifier);   // the window below
            EXPECT_TRUE(viewer->complete());
            pagesShown = viewer->pageCount();
            // The export left the report as the preview had it.
            EXPECT_EQ(rep.deviceType(), u"Screen"_s);
            EXPECT_FALSE(rep.showPrintDialog());
            EXPECT_EQ(rep.textFileName(), printed);
            QTest::mouseClick(preview.B_Imprime, Qt::LeftButton);
            preview.close();
        })
        .then([&](QWidget *w) {
            auto *exportar = qobject_cast<TF_RelatorioExportar *>(w);
            ASSERT_TRUE(exportar);
            EXPECT_EQ(exportar->Q_Registro, &query);
            EXPECT_EQ(exportar->ppRelatorio, &rep);
            EXPECT_EQ(exportar->NumeroTotalColunas, 2);
            exportar->cxComboFormaExportar->setCurrentIndex(1);
            exportar->caminho->setText(pdf);
            QTest::mouseClick(exportar->B_Localiza, Qt::LeftButton);
            exportar->cxComboFormaExportar->setCurrentIndex(0);
            exportar->caminho->setText(workbook);
            QTest::mouseClick(exportar->B_Localiza, Qt::LeftButton);
            QTest::mouseClick(exportar->B_Sair, Qt::LeftButton);
        })
        .click(u"OK"_s)     // "Relatório exportado com sucesso"
        .click(u"&No"_s);   // not opening the workbook
    preview.Execute(rep);

    EXPECT_EQ(script.classNames(),
              (QStringList {u"TF_Preview"_s, u"TF_RelatorioExportar"_s, u"QMessageBox"_s, u"QMessageBox"_s}));
    EXPECT_EQ(F_RelatorioExportar, nullptr);
    EXPECT_TRUE(hooked.isEmpty()) << hooked.join(u'\n').toStdString();

    // Every row on the screen, in the PDF and in what the preview printed.
    const QStringList exported = pdfPages(pdf + u".pdf"_s);
    const QStringList printedPages = pdfPages(printed);
    EXPECT_GT(pagesShown, 10);
    EXPECT_EQ(exported.size(), pagesShown);
    EXPECT_EQ(printedPages.size(), pagesShown);
    for (const QStringList &document : {exported, printedPages}) {
        const QString all = document.join(u'\n');
        EXPECT_TRUE(all.contains(u"Item 001"_s) && all.contains(u"Item 300"_s));
    }

    READ_WORKBOOK(book, workbook);
    ASSERT_EQ(book.rows.size(), kRows + 1);
    EXPECT_EQ(book.cell(0, 0), text(u"NOME"_s));
    EXPECT_EQ(book.cell(1, 0), text(u"Item 001"_s));
    EXPECT_EQ(book.cell(kRows, 0), text(u"Item 300"_s));
}

} // namespace
