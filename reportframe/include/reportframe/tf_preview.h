#pragma once
#include "ui_tf_preview.h"

#include <QDialog>

class QMenu;
namespace report { class Report; }
namespace ui { class LanguageComponent; }

// The modal window that shows a report page by page: close, print, export,
// page navigation with a page field (NumEdit1), a zoom list, a status line and
// keyboard shortcuts (PopupMenu1), around the report engine's screen viewer
// ppViewer1. The report is generated once per showing, when the page field
// is first entered. Controls are public members named as in forms/tf_preview.ui.
class TF_Preview : public QDialog, public Ui::TF_Preview {
    Q_OBJECT
public:
    explicit TF_Preview(QWidget *parent = nullptr);
    ~TF_Preview() override;

    // Attaches the report (pointed at the "Screen" device by the caller) and
    // shows the window modally; returns when it closes. The caller releases
    // the window, also when this throws.
    void Execute(report::Report &report);

    // The report has been generated into the viewer during this showing.
    bool Executed() const { return m_executed; }

    QMenu *PopupMenu1 = nullptr;
    ui::LanguageComponent *siLang_F_Preview = nullptr;

    void FormShow(QObject *sender);
    void NumEdit1Enter(QObject *sender);
    // Goes to the page typed in the page field; a value that is not a whole
    // number (only pasted text can give one) throws.
    void NumEdit1Exit(QObject *sender);
    void NumEdit1KeyDown(QObject *sender, int key, Qt::KeyboardModifiers modifiers);
    void ppViewer1PageChange(QObject *sender);
    void ppViewer1StatusChange(QObject *sender);
    void SpeedButton3Click(QObject *sender);
    void SpeedButton4Click(QObject *sender);
    void SpeedButton5Click(QObject *sender);
    void SpeedButton6Click(QObject *sender);
    void AdrockComboBox1Change(QObject *sender);
    void B_ImprimeClick(QObject *sender);
    // Opens the "Exportar" window on this report: its rows (the query of the
    // report's main data pipeline) as a workbook, or its pages as PDF. The
    // report's own output settings are as before when the window closes.
    void B_ExportarClick(QObject *sender);
    void B_SairClick(QObject *sender);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The viewer's status line in the active language.
    void useStatusTexts();

    report::Report *m_report = nullptr;
    bool m_executed = false;
};

// The library-wide reference to the preview window being shown, if any.
extern TF_Preview *F_Preview;
