#pragma once
#include "reportframe/tf_print_form5.h"
#include "ven111/commission_report.h"
#include "ui_tf_rcomissoesfaturamentoliquidacao.h"

// The VEN111 filter window: company, sales teams, agent and billing period,
// then the report on screen or on the printer. A thin view over
// ven111::CommissionReport. Controls are public members named as in
// forms/tf_rcomissoesfaturamentoliquidacao.ui.
class TF_RComissoesFaturamentoLiquidacao : public TF_Print_Form5,
                                           public Ui::TF_RComissoesFaturamentoLiquidacao {
    Q_OBJECT
public:
    explicit TF_RComissoesFaturamentoLiquidacao(QWidget *parent = nullptr);
    ~TF_RComissoesFaturamentoLiquidacao() override;

    ven111::CommissionReport &relatorio() { return m_relatorio; }
    // The chosen teams as the report header prints them.
    const QString &equipesCabecalho() const { return v_equipes_cabecalho; }

    void FormShow(QObject *sender) override;
    // Preview and print: the sender (B_Visualiza or B_Imprime) says which.
    void B_VisualizaClick(QObject *sender) override;
    void B_AgenteClick(QObject *sender);
    void SpeedButton1Click(QObject *sender);
    void edtRepExit(QObject *sender);
    void mmEquipeExit(QObject *sender);
    void edtRepKeyDown(QObject *sender, int key);
    void mmEquipeKeyDown(QObject *sender, int key);
    void MontarListaEquipes();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillCompanyBox();
    bool teamsChosen() const;
    // Opens the report's queries under a cancellable wait; a refused filter
    // ends the action with its message.
    void runQueries(const ven111::Filters &filters);
    // Shows the message, puts the focus on the field at fault (if any) and
    // ends the action silently.
    [[noreturn]] void refuse(const QString &message, QWidget *field = nullptr);

    ven111::CommissionReport m_relatorio;
    QWidget *m_form = nullptr;
    QString v_equipes_cabecalho;
};
