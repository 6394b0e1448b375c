#pragma once
#include "ui_tf_print_form5.h"

#include "ui/formshow.h"

#include <QDialog>
#include <QPrinter>

#include <functional>
#include <memory>

class QPrintDialog;
namespace db { class Query; }
namespace report { class Report; }
namespace ui { class LanguageComponent; }

// The base of report filter windows: "&Visualiza" and "&Imprime" behind a
// click guard, a close button, Enter to move to the next field, the print
// dialog, the language component, the preview and the export routines.
// Controls are public members named as in forms/tf_print_form5.ui.
//
// A derived window binds its click handler with bindVisualiza() and/or
// bindImprime() (one handler may serve both; it receives the clicked button
// as sender). Every click on the two buttons passes the guard: the focused
// control's exit handling runs first (ui::setExitHandler; if it throws, the
// action does not start), then a click while an action of either button runs
// ends in the silent abort. The handler calls the base hook
// (B_VisualizaClick / B_ImprimeClick) first, validates, and ends a failed
// validation with a message and ui::abort().
class TF_Print_Form5 : public QDialog, public Ui::TF_Print_Form5 {
    Q_OBJECT
public:
    using ClickHandler = std::function<void(QObject *sender)>;

    explicit TF_Print_Form5(QWidget *parent = nullptr);
    ~TF_Print_Form5() override;

    // FormShow runs once per showing, before the window appears; when it
    // fails the window stays hidden and exec() throws its exception.
    int exec() override;
    void setVisible(bool visible) override;

    QWidget *clientArea() const { return ClientArea; }
    // The whole client size, tool bar strip included (fixed border).
    void setClientSize(const QSize &size);

    void bindVisualiza(ClickHandler handler);
    void bindImprime(ClickHandler handler);

    // True while an action started from B_Visualiza or B_Imprime runs.
    bool BotaoClicado() const { return m_botaoClicado; }

    // The dispatchers the two buttons are bound to.
    void DisparaVisualiza(QObject *sender);
    void DisparaImprime(QObject *sender);

    // Base hooks: no effect; a derived handler calls them first.
    virtual void B_VisualizaClick(QObject *sender);
    virtual void B_ImprimeClick(QObject *sender);
    virtual void FormShow(QObject *sender);
    virtual void FormKeyPress(QObject *sender, QChar &key);
    void B_SairClick(QObject *sender);
    void ToolButton6Click(QObject *sender);
    // Printer set-up and page range.
    void B_ConfiguraClick(QObject *sender);
    // Created on first use: asking the system for its printers takes time.
    QPrintDialog *PrintDialog1();
    QPrinter &printer() { return m_printer; }

    // Shows a report in the preview window, owned by the application object
    // and known as F_Preview while it is shown; released afterwards, also
    // when the preview ends with an exception.
    void Preview(QObject *sender, report::Report &report);

    // Export routines: implemented in src/tf_print_form5_export.cpp by the
    // export code, with whatever state they need (the workbook, the opened
    // office application) kept there.
    void exportar_pdf(report::Report &report, const QString &path);
    void exportar_excel2(db::Query &query, const QString &path);
    void exportar_excel(db::Query &query, const QString &path, int columnCount);
    void exportar_relatorio(db::Query &query, report::Report &report, int columnCount);
    // Opens a workbook for the user: the desktop's application for .xlsx,
    // else LibreOffice; when neither starts, a warning. Never throws.
    void AbrirPlanilha(const QString &path);
    bool AbrirPlanilhaExcel(const QString &path);
    bool AbrirPlanilhaOpenOffice(const QString &path);

    ui::LanguageComponent *siLang_F_Print_Form5 = nullptr;

protected:
    // The captured handlers (the base hooks until a derived window binds its own).
    ClickHandler EventoVisualizaFilho;
    ClickHandler EventoImprimeFilho;

    void keyPressEvent(QKeyEvent *event) override;

private:
    void dispatch(QObject *sender, const ClickHandler &handler);

    bool m_botaoClicado = false;
    ui::FormShowGate m_formShow{this, [this] { FormShow(this); }};
    QPrinter m_printer;
    QPrintDialog *m_printDialog = nullptr;
};
