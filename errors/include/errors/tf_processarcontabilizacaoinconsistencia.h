#pragma once
#include <reportframe/tf_single_form5.h>

#include <QString>
#include <memory>

class QLabel;
class QTableView;
class QToolButton;

namespace db {
class Query;
}
namespace report {
class Report;
template <typename Query>
class QueryPipeline;
}
namespace errors {
class InconsistenciaModel;
}
namespace Ui {
class TF_ProcessarContabilizacaoInconsistencia;
}

// "Inconsistências Contábeis": the accounting inconsistencies that the
// database recorded for an online accounting error, in a grid and as a
// printable report. Opened only by the error dialog's hook; never writes.
class TF_ProcessarContabilizacaoInconsistencia : public TF_Single_Form5 {
    Q_OBJECT
public:
    // Opens the inconsistency query and fixes the header texts; database
    // failures (company, server date, the query) end the creation (db::Error).
    explicit TF_ProcessarContabilizacaoInconsistencia(QWidget *parent = nullptr);
    ~TF_ProcessarContabilizacaoInconsistencia() override;

    // Closes and reopens the query and shows its rows.
    void reabreConsulta();
    bool temInconsistencias() const;

    void FormShow(QObject *sender) override;

    db::Query &Q_Inconsistencia() const { return *m_consulta; }
    report::Report &Relatorio() const { return *m_relatorio; }
    QTableView *cxGrid1() const;
    // The grid footer's summary under "Empresa" ("Total:" and the count).
    QLabel *totalEmpresa() const;
    QToolButton *B_Imprime() const { return m_imprime; }
    const QString &empresaContabil() const { return sEmpresaContabil; }
    const QString &periodoContabil() const { return sPeriodoContabil; }

public Q_SLOTS:
    void B_ImprimeClick();

private:
    void FormCreate();
    void RelatorioBeforePrint();
    void atualizaRodape();

    QString sEmpresaContabil;
    QString sPeriodoContabil;
    std::unique_ptr<Ui::TF_ProcessarContabilizacaoInconsistencia> m_ui;
    std::unique_ptr<db::Query> m_consulta;
    std::unique_ptr<report::Report> m_relatorio;
    std::unique_ptr<report::QueryPipeline<db::Query>> m_pipeline;
    errors::InconsistenciaModel *m_modelo = nullptr;
    QToolButton *m_imprime = nullptr;
};
