#pragma once
#include "lookup/pgstyle.h"
#include <QDialog>
#include <QVariant>
#include <memory>

namespace Ui {
class TF_PesquisaGlobal2;
}
namespace lookup {
class LookupEngine;
}

// The earlier lookup dialog kept for callers written against it: the same
// wrapped statement, search and title sort as the lookup dialog, without an
// initial sort, ROWID handling or the single-row shortcut.
class TF_PesquisaGlobal2 : public QDialog {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal2(QWidget *parent = nullptr);
    ~TF_PesquisaGlobal2() override;

    // DefaultOperator counts in "Contendo", "Iniciado", "Finalizado", "=", "<",
    // "<=", ">", ">=", "<>". Returns the ResultField value on OK, null otherwise.
    QVariant Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator,
                  pgStyle Style);
    QString Predicado(const QString &operador, const QString &valor) const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void B_OKClick();
    void B_CancelaClick();
    void B_PesquisaClick();
    void Localizar1Click();
    void DBGrid1TitleClick(int column);

    std::unique_ptr<Ui::TF_PesquisaGlobal2> ui;
    lookup::LookupEngine *m_engine;
};

extern TF_PesquisaGlobal2 *F_PesquisaGlobal2;
