/*
 * Builds the listing window, in which one query feeds both the grid, through the model, and the
 * printed report, through the pipeline. The constructor wires these parts together and calls
 * FormCreate last, because that opens the query and needs the SQL text, the model and the footer
 * label in place. Rows are refreshed by reabreConsulta, which goes from the query to the model to
 * the footer. Company and period are read once at creation and copied into the report before each
 * printing.
 */
#include "errors/tf_processarcontabilizacaoinconsistencia.h"

#include "errors/inconsistenciamodel.h"
#include "ui_tf_processarcontabilizacaoinconsistencia.h"

#include <data/database_routines.h>
#include <data/format_settings.h>
#include <db/query.h>
#include <report/querypipeline.h>
#include <report/report.h>
#include <ui/application.h>
#include <ui/languagecomponent.h>

#include <QDir>
#include <QFile>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QStandardPaths>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <stdexcept>

using namespace Qt::StringLiterals;

// Resources of a static library are registered by hand (outside any namespace).
static void registraRecursos()
{
    Q_INIT_RESOURCE(errors);
}

namespace {
constexpr int kLarguraBotao = 65;    // px, as every tool bar button of the bases
constexpr int kLarguraDivisor = 8;   // px

// Returns a whole resource as UTF-8 text. A resource that cannot be opened throws, which ends the
// creation of the window before a query without SQL could be opened.
QString instrucao(const QString &recurso)
{
    registraRecursos();
    QFile arquivo(recurso);
    if (!arquivo.open(QIODevice::ReadOnly))
        throw std::runtime_error("Recurso ausente: " + recurso.toStdString());
    return QString::fromUtf8(arquivo.readAll());
}
} // namespace

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(QWidget *parent)
    : TF_Single_Form5(parent),
      m_ui(std::make_unique<Ui::TF_ProcessarContabilizacaoInconsistencia>()),
      m_consulta(std::make_unique<db::Query>()),
      m_relatorio(std::make_unique<report::Report>())
{
    setObjectName(u"F_ProcessarContabilizacaoInconsistencia"_s);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint
                   | Qt::WindowCloseButtonHint);

    // Tool bar: "&Sair", the divider ToolButton1, then "&Imprime".
    auto *divisor = new QFrame(ToolBar1);
    divisor->setObjectName(u"ToolButton1"_s);
    // QRect::right() is left + width - 1, hence the + 1 to place neighbours edge to edge. With a
    // first button at x 0 and 65 px wide, right() is 64, the divider covers 65 to 72 and the print
    // button starts at 73.
    divisor->setGeometry(B_Sair->geometry().right() + 1, 0, kLarguraDivisor, B_Sair->height());
    m_imprime = new QToolButton(ToolBar1);
    m_imprime->setObjectName(u"B_Imprime"_s);
    m_imprime->setAutoRaise(true);
    // A click on the button leaves the keyboard focus where it was, for instance in the grid.
    m_imprime->setFocusPolicy(Qt::NoFocus);
    m_imprime->setToolButtonStyle(B_Sair->toolButtonStyle());
    m_imprime->setGeometry(divisor->geometry().right() + 1, 0, kLarguraBotao, B_Sair->height());
    connect(m_imprime, &QToolButton::clicked, this,
            [this] { ui::guarded(m_imprime, [this] { B_ImprimeClick(); }); });

    registraRecursos();
    ui::LanguageComponent::attach(this, errors::InconsistenciaModel::tabelaTextos);

    // The designed page sits in a widget of its own, and the layout without margins stretches it
    // over the base form's client area when the window is resized.
    auto *conteudo = new QWidget(clientArea());
    m_ui->setupUi(conteudo);
    auto *layout = new QVBoxLayout(clientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(conteudo);

    m_consulta->setSql(instrucao(u":/errors/sql/q_inconsistencia.sql"_s));
    // The query has its SQL but has not been opened yet, so the model starts without rows and gets
    // them from reabreConsulta.
    m_modelo = new errors::InconsistenciaModel(*m_consulta, this);
    QTableView *grade = m_ui->cxGrid1;
    grade->setModel(m_modelo);
    grade->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    const auto &colunas = errors::InconsistenciaModel::colunas();
    // Width 0 marks the column that is left alone here. The fixed widths add up to 491 px, so of
    // the initial client width of 885 px at most 394 remain for the description.
    for (int i = 0; i < colunas.size(); ++i)
        if (colunas[i].largura > 0)
            grade->setColumnWidth(i, colunas[i].largura);
    // The footer's summary stands under the column "Empresa".
    connect(grade->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int coluna, int, int largura) {
                if (coluna == 0)
                    m_ui->TotalEmpresa->setFixedWidth(largura);
            });
    // The signal reports later changes only, so the width that column 0 already has, 76 px at
    // first, is copied once by hand.
    m_ui->TotalEmpresa->setFixedWidth(grade->columnWidth(0));

    m_relatorio->loadLayout(u":/errors/layout/relatorio.json"_s);
    m_pipeline = std::make_unique<report::QueryPipeline<db::Query>>(*m_consulta);
    // The report receives a plain pointer; the member m_pipeline owns the object and keeps it
    // available for later printing.
    m_relatorio->setPipeline(u"Q_Relatorio"_s, m_pipeline.get());
    m_relatorio->setAllowPrintToFile(true);
    m_relatorio->setTextFileName(
        QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
            .filePath(u"Report.pdf"_s));

    setClientSize(QSize(885, 560));
    FormCreate();
}

TF_ProcessarContabilizacaoInconsistencia::~TF_ProcessarContabilizacaoInconsistencia() = default;

QTableView *TF_ProcessarContabilizacaoInconsistencia::cxGrid1() const
{
    return m_ui->cxGrid1;
}

QLabel *TF_ProcessarContabilizacaoInconsistencia::totalEmpresa() const
{
    return m_ui->TotalEmpresa;
}

void TF_ProcessarContabilizacaoInconsistencia::FormCreate()
{
    sEmpresaContabil = NomeDaEmpresa(EmpresaPadrao().toDouble());
    // Both ends of the period are the server's current date.
    const QString inicio = data::FormatSettings::formatDate(DataServidor().date());
    const QString fim = data::FormatSettings::formatDate(DataServidor().date());
    sPeriodoContabil = inicio + u" a "_s + fim;
    reabreConsulta();
}

void TF_ProcessarContabilizacaoInconsistencia::FormShow(QObject *sender)
{
    TF_Single_Form5::FormShow(sender);
}

void TF_ProcessarContabilizacaoInconsistencia::reabreConsulta()
{
    // The close comes first so that open runs the statement again. The model has to reload before
    // the footer is updated, because the footer takes its count from the model.
    m_consulta->close();
    m_consulta->open();
    m_modelo->recarrega();
    atualizaRodape();
}

bool TF_ProcessarContabilizacaoInconsistencia::temInconsistencias() const
{
    // A closed query counts as having no inconsistencies and is not asked for its rows.
    return m_consulta->active() && !m_consulta->isEmpty();
}

void TF_ProcessarContabilizacaoInconsistencia::atualizaRodape()
{
    // "Total:,0": the count with thousands separators, no decimals.
    QLocale local;
    // Removing the option forces grouping even where the default locale leaves it out: 1234 rows
    // read Total:1,234 or Total:1.234, depending on the locale.
    local.setNumberOptions(local.numberOptions() & ~QLocale::OmitGroupSeparator);
    m_ui->TotalEmpresa->setText(u"Total:"_s + local.toString(m_modelo->rowCount()));
}

void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick()
{
    // The labels must be filled before print, since the layout itself does not know the company or
    // the period.
    RelatorioBeforePrint();
    m_relatorio->setDeviceType(u"Printer"_s);
    m_relatorio->print();
}

void TF_ProcessarContabilizacaoInconsistencia::RelatorioBeforePrint()
{
    // Both element names must match labels in the layout that the constructor loaded.
    m_relatorio->element(u"pplbEmpresa"_s).setText(sEmpresaContabil);
    m_relatorio->element(u"pplbPeriodo"_s).setText(sPeriodoContabil);
}
