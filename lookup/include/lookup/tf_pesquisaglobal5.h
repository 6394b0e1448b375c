#pragma once
#include "lookup/pgstyle.h"
#include <QDialog>
#include <QVariant>
#include <memory>

namespace Ui {
class TF_PesquisaGlobal5;
}
namespace lookup {
class LookupEngine;
}

// The lookup dialog: runs a caller's SELECT, lets the user search on one
// column and sort by a column title, and hands back one column's value of
// the chosen row. One instance is reused for every lookup.
class TF_PesquisaGlobal5 : public QDialog {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5(QWidget *parent = nullptr);
    ~TF_PesquisaGlobal5() override;

    // ResultField: 1-based over the select list (a ROWID column counts);
    // DefaultField: 1-based over all columns; DefaultOperator: 1-based in
    // "Iniciado", "Finalizado", "Contendo", "=", "<", "<=", ">", ">=", "<>".
    // Returns the ResultField value of the row under the cursor on OK, null
    // otherwise. An error of the first opening propagates before showing.
    QVariant Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator,
                  pgStyle Style, const QString &OrderField);
    QString Predicado(const QString &operador, const QString &valor) const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void B_OKClick();
    void B_CancelaClick();
    void B_LocalizaClick();
    void DBGrid1DblClick();
    void DBGrid1TitleClick(int column);
    void Localizar1Click();
    void Word_SearchChange(const QString &text);

    std::unique_ptr<Ui::TF_PesquisaGlobal5> ui;
    lookup::LookupEngine *m_engine;
    int m_tag = 0;   // 1 while a pgWordSearch lookup runs
};

extern TF_PesquisaGlobal5 *F_PesquisaGlobal5;
