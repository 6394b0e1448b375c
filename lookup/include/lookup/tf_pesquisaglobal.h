#pragma once
#include <QDialog>
#include <QVariant>
#include <QVariantList>
#include <memory>

namespace Ui {
class TF_PesquisaGlobal;
}
namespace db {
class Query;
}
namespace lookup {
class LookupEngine;
}

// The oldest lookup dialog, kept for callers written against it: the caller
// writes the statement into the dialog's query (with a parameter WordSearch
// for the search pattern when WordSearch is on) and gets one column's value;
// the whole chosen row stays in Results. A title click toggles the sort.
class TF_PesquisaGlobal : public QDialog {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal(QWidget *parent = nullptr);
    ~TF_PesquisaGlobal() override;

    QVariantList Results;    // every column of the row chosen last
    int ResultField = 1;     // 1-based column whose value Open returns
    bool WordSearch = false;

    db::Query &Query();
    // The ResultField value on OK (and Results refilled), null otherwise.
    QVariant Open();
    QVariant GetResults(int index) const;

protected:
    void showEvent(QShowEvent *event) override;
    // Esc cancels only from the grid (its menu's shortcut), not from the search panel.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void B_OKClick();
    void B_CancelaClick();
    void B_PesquisaClick();
    void Pesquisar2Click();
    void FormShow();
    void setSearchPattern();
    void DBGrid1TitleClick(int column);

    std::unique_ptr<Ui::TF_PesquisaGlobal> ui;
    lookup::LookupEngine *m_engine;
};

extern TF_PesquisaGlobal *F_PesquisaGlobal;
