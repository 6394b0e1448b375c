#pragma once
#include "reportframe/tf_consult_form5.h"
#include "ui_tf_relatorioexportar.h"

class QFileDialog;
class TF_Print_Form5;
namespace db { class Query; }
namespace report { class Report; }

// The modal "Exportar" window: the user picks a format ("Excel" or "PDF")
// and a path, and "&Salvar" writes the query's rows as a workbook or the
// report as PDF (the path with ".pdf" appended) through the export routines
// of a hidden print-form window that this window owns. The window stays open
// after saving. Opened by TF_Print_Form5::exportar_relatorio and by the
// preview window's export button.
class TF_RelatorioExportar : public TF_Consult_Form5, public Ui::TF_RelatorioExportar {
    Q_OBJECT
public:
    explicit TF_RelatorioExportar(QWidget *parent = nullptr);
    ~TF_RelatorioExportar() override;

    // Set by the opener before showing.
    db::Query *Q_Registro = nullptr;
    report::Report *ppRelatorio = nullptr;
    int NumeroTotalColunas = 0;   // kept, not used

    // Save dialog, default extension "xlsx".
    QFileDialog *SaveDialog1 = nullptr;

    // The hidden print-form window the exports run on.
    TF_Print_Form5 *printForm() const { return m_printForm; }

    // Creates the window (known as F_RelatorioExportar while it lives), sets
    // what it exports, shows it modally and releases it when it closes, also
    // on an exception. A missing query or report fails only its own format.
    static void showFor(db::Query *rows, report::Report *report, int columnCount);

    void FormShow(QObject *sender) override;
    void b_arquivoClick(QObject *sender);
    void B_LocalizaClick(QObject *sender) override;

private:
    TF_Print_Form5 *m_printForm = nullptr;
};

// The library-wide references to the export window being shown and to the
// print-form window that the export window holds.
extern TF_RelatorioExportar *F_RelatorioExportar;
extern TF_Print_Form5 *F_Print_Form5;
