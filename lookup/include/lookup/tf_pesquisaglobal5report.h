#pragma once
#include "lookup/pgstyle.h"
#include <QDialog>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <optional>

namespace Ui {
class TF_PesquisaGlobal5Report;
}
namespace lookup {
class ActiveRowDelegate;
class LookupEngine;
}

// What a report form hands the report lookup before every Open.
struct TParametrosPesquisa {
    QString Sql;                     // in selection mode its first column is "SEL"
    QVariant ResultField = 1;        // selection mode: counted after "SEL"
    QVariant DefaultField = 2;       // among the searchable columns
    QVariant DefaultOperator = 3;    // "Contendo"
    QString nomeCampoAtivo;          // upper-case name of the active flag (1/0)
    pgStyle Style = pgWordSearch;    // not consulted: the search panel is always shown
    bool utilizaMultiplasSelecao = false;
};

// The lookup of report filters: the lookup dialog's search, plus an optional
// selection mode with ticks and an optional filter on an active flag; hands
// back a list of strings.
class TF_PesquisaGlobal5Report : public QDialog {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5Report(QWidget *parent = nullptr);
    ~TF_PesquisaGlobal5Report() override;

    TParametrosPesquisa parametrosPesquisa;

    // OK: the chosen value(s) as text (an empty list when nothing is ticked);
    // cancel, close or a failure of Open's own steps: no list, nothing shown.
    std::optional<QStringList> Open();
    QString Predicado(const QString &operador, const QString &valor) const;
    void ResetParametros();

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::optional<QStringList> openLookup();
    QStringList chosenValues();
    void bindColumns();
    void layoutColumns();
    void B_OKClick();
    void B_CancelaClick();
    void B_LocalizaClick();
    void Localizar1Click();
    void Word_SearchChange(const QString &text);
    void cxGrid1DBTableView1DblClick();
    void FormShow();

    std::unique_ptr<Ui::TF_PesquisaGlobal5Report> ui;
    lookup::LookupEngine *m_engine;
    lookup::ActiveRowDelegate *m_delegate;
    bool m_activeFilter = false;   // the "Ativos"/"Inativos" panel is in use
    int m_activeField = -1;
    int m_selField = -1;
    int m_tag = 0;
};

extern TF_PesquisaGlobal5Report *F_PesquisaGlobal5Report;
