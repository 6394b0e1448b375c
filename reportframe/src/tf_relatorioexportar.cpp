/*
 * Asks for a file and a format, then exports a query to a workbook or a report to PDF. showFor
 * builds the window, hands it the borrowed query and report, and blocks until it closes. The
 * inherited search button starts the export, which is carried out by a hidden TF_Print_Form5 that
 * this window creates and deletes. Either source may be null, as it is checked only when its
 * format is chosen.
 */
#include "reportframe/tf_relatorioexportar.h"

#include "reportframe/exportmessages.h"
#include "reportframe/tf_print_form5.h"
#include "ui/application.h"
#include "ui/languagecomponent.h"
#include "ui/messagebox.h"

#include <QFileDialog>
#include <QStyle>

#include <memory>

#include <stdexcept>

using namespace Qt::StringLiterals;

// Both globals point to the windows in use and are null when there are none.
TF_RelatorioExportar *F_RelatorioExportar = nullptr;
TF_Print_Form5 *F_Print_Form5 = nullptr;

TF_RelatorioExportar::TF_RelatorioExportar(QWidget *parent) : TF_Consult_Form5(parent)
{
    Ui::TF_RelatorioExportar::setupUi(clientArea());
    // Resizes with the single window's version, which leaves the size adjustable.
    setClientSize(QSize(489, 168));
    ui::LanguageComponent::attach(this, u":/reportframe/language/tf_relatorioexportar.json"_s);
    b_detalhe->hide();
    b_imprime->hide();
    b_arquivo->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));

    SaveDialog1 = new QFileDialog(this);
    SaveDialog1->setObjectName(u"SaveDialog1"_s);
    SaveDialog1->setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without an extension gets this one: vendas becomes vendas.xlsx.
    SaveDialog1->setDefaultSuffix(u"xlsx"_s);
    // The export routines ask about overwriting themselves.
    SaveDialog1->setOption(QFileDialog::DontConfirmOverwrite);

    connect(b_arquivo, &QToolButton::clicked, this,
            [this] { ui::guarded(b_arquivo, [this] { b_arquivoClick(b_arquivo); }); });

    // Its parent is the main window and not this one, so it would outlive this window without the
    // delete in the destructor.
    m_printForm = new TF_Print_Form5(ui::Application::instance().mainWindow());
    F_Print_Form5 = m_printForm;
}

TF_RelatorioExportar::~TF_RelatorioExportar()
{
    // Cleared only if it still points to this window's form; a later export window may have put
    // its own there.
    if (F_Print_Form5 == m_printForm)
        F_Print_Form5 = nullptr;
    delete m_printForm;
}

void TF_RelatorioExportar::showFor(db::Query *rows, report::Report *report, int columnCount)
{
    std::unique_ptr<TF_RelatorioExportar> window(new TF_RelatorioExportar(ui::Application::instance().mainWindow()));
    F_RelatorioExportar = window.get();
    // Destroyed before the window pointer, so the global never points to a deleted window.
    struct Forget {
        ~Forget() { F_RelatorioExportar = nullptr; }
    } forget;
    window->Q_Registro = rows;
    window->ppRelatorio = report;
    window->NumeroTotalColunas = columnCount;
    window->exec();
}

void TF_RelatorioExportar::FormShow(QObject *sender)
{
    TF_Consult_Form5::FormShow(sender);
    // Each showing starts with the workbook format, which is index 0.
    cxComboFormaExportar->setCurrentIndex(0);
}

void TF_RelatorioExportar::b_arquivoClick(QObject *)
{
    // Cancelling keeps the path already in the field.
    if (SaveDialog1->exec() == QDialog::Accepted && !SaveDialog1->selectedFiles().isEmpty())
        caminho->setText(SaveDialog1->selectedFiles().constFirst());
}

void TF_RelatorioExportar::B_LocalizaClick(QObject *sender)
{
    // Must come first: leaving the focused field completes its input before the path is read.
    TF_Consult_Form5::B_LocalizaClick(sender);
    if (caminho->text().isEmpty()) {
        ui::MessageBox::information(this, reportframe::exportmessages::caminhoVazio());
        caminho->setFocus();
        return;
    }
    // Index 0 writes the workbook to the path as entered; another index makes a PDF, so /tmp/a
    // becomes /tmp/a.pdf.
    if (cxComboFormaExportar->currentIndex() != 0) {
        if (!ppRelatorio)
            throw std::logic_error("TF_RelatorioExportar: no report to export");
        // Always appended, also when the path already ends in it.
        m_printForm->exportar_pdf(*ppRelatorio, caminho->text() + u".pdf"_s);
    } else {
        if (!Q_Registro)
            throw std::logic_error("TF_RelatorioExportar: no query to export");
        m_printForm->exportar_excel2(*Q_Registro, caminho->text());
    }
}
