/*
 * Runs the filter window: it fills the company box, offers lookups for teams and agent, and starts
 * the report on screen or printer. The company box and the company query move together by
 * position, so both must keep the same order. An agent is checked against the current company when
 * its field is left or a lookup fills it. B_VisualizaClick gathers the filters, checks them, runs
 * the queries and only then sets the header texts and prints; a refusal or a cancelled wait ends
 * it before that.
 */
#include "ven111/tf_rcomissoesfaturamentoliquidacao.h"

#include "data/database_routines.h"
#include "lookup/tf_pesquisaglobal5.h"
#include "ven111/statements.h"
#include "reportframe/tf_preview.h"
#include "ui/application.h"
#include "ui/focusexit.h"
#include "ui/languagecomponent.h"
#include "ui/longtask.h"
#include "ui/messagebox.h"

#include <QKeyEvent>
#include <memory>
#include <optional>

static void initVen111FormResources()
{
    Q_INIT_RESOURCE(ven111_forms);
}

using ven111::CommissionQueries;
using ven111::CommissionReport;

TF_RComissoesFaturamentoLiquidacao::TF_RComissoesFaturamentoLiquidacao(QWidget *parent)
    : TF_Print_Form5(parent)
{
    initVen111FormResources();
    // The form's coordinates are those of the whole client area, tool bar
    // strip included, so it sits that much higher inside the area below it.
    m_form = new QWidget(clientArea());
    Ui::TF_RComissoesFaturamentoLiquidacao::setupUi(m_form);
    const QSize clientSize = m_form->size();
    // With a tool bar 40 pixels high the form starts at y = -40 and keeps its full size.
    m_form->setGeometry(0, -Panel_ToolBar->height(), clientSize.width(), clientSize.height());
    setObjectName(QStringLiteral("F_RComissoesFaturamentoLiquidacao"));
    ven111::ensureResources();
    siLang_F_Print_Form5->addTable(QStringLiteral(":/ven111/language/tf_rcomissoesfaturamentoliquidacao.json"));
    // The two labels show data once chosen: they are set by code, not by the table.
    lnlEquipeVenda->setText(ven111::messages::allTeamsAtStart());
    lblRep->setText(ven111::messages::allAgents());
    setClientSize(clientSize);

    edtRep->SetDecimals(0);
    edtRep->SetShowSeparator(false);
    edtRep->SetAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edtRep->SetValue(0);

    // One handler serves both buttons; it tells them apart by the sender.
    bindImprime([this](QObject *sender) { B_VisualizaClick(sender); });
    connect(B_Agente, &QToolButton::clicked, this,
            [this] { ui::guarded(B_Agente, [this] { B_AgenteClick(B_Agente); }); });
    connect(SpeedButton1, &QToolButton::clicked, this,
            [this] { ui::guarded(SpeedButton1, [this] { SpeedButton1Click(SpeedButton1); }); });
    // Record numbers start at 1, so box index 2 is record 3. An empty box (-1) also goes to record
    // 1, so only the box's index tells whether a company is chosen.
    connect(cmbEmpresa, &QComboBox::currentIndexChanged, this, [this](int index) {
        ui::guarded(cmbEmpresa, [&] { m_relatorio.queries().Q_Empresa().setRecNo(index < 0 ? 1 : index + 1); });
    });
    ui::setExitHandler(edtRep, [this] { edtRepExit(edtRep); });
    ui::setExitHandler(mmEquipe, [this] { mmEquipeExit(mmEquipe); });
    // Key presses of these two fields reach their key handlers through eventFilter().
    edtRep->installEventFilter(this);
    mmEquipe->installEventFilter(this);
}

TF_RComissoesFaturamentoLiquidacao::~TF_RComissoesFaturamentoLiquidacao() = default;

void TF_RComissoesFaturamentoLiquidacao::FormShow(QObject *sender)
{
    TF_Print_Form5::FormShow(sender);
    CommissionQueries &queries = m_relatorio.queries();
    queries.openCompanies();
    fillCompanyBox();
    const QVariant current = EmpresaPadrao();
    const int index = cmbEmpresa->findData(current.toLongLong());
    cmbEmpresa->setCurrentIndex(current.isNull() ? -1 : index);
    // The box was already at -1 after filling, so no index change may have been signalled; the
    // query is put on its first row by hand.
    if (cmbEmpresa->currentIndex() < 0)
        queries.Q_Empresa().first();
    edtDataFatIni->setDate(DataServidor().date());
    edtDataFatFim->setDate(DataServidor().date());
}

void TF_RComissoesFaturamentoLiquidacao::fillCompanyBox()
{
    db::Query &companies = m_relatorio.queries().Q_Empresa();
    // The index handler moves this same query's cursor. Unblocked, clearing the box and adding its
    // first item would do so in the middle of the loop.
    const QSignalBlocker quiet(cmbEmpresa);
    cmbEmpresa->clear();
    for (companies.first(); !companies.eof(); companies.next())
        cmbEmpresa->addItem(companies.fieldByName(QStringLiteral("RAZAO_SOCIAL")).asString(),
                            companies.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asInteger());
    // A combo box selects its first item by itself when filled; this takes that back, so the
    // caller decides on the company.
    cmbEmpresa->setCurrentIndex(-1);
    companies.first();
}

bool TF_RComissoesFaturamentoLiquidacao::teamsChosen() const
{
    // The same blank test as in parseTeamList(), so the lookup is narrowed exactly when the key
    // list counts as filtered.
    return !mmEquipe->toPlainText().trimmed().isEmpty();
}

// Does not return, so callers need no return after it; the focus is set once the message has been
// closed.
void TF_RComissoesFaturamentoLiquidacao::refuse(const QString &message, QWidget *field)
{
    ui::MessageBox::information(this, message);
    if (field)
        field->setFocus(Qt::OtherFocusReason);
    ui::abort();
}

void TF_RComissoesFaturamentoLiquidacao::MontarListaEquipes()
{
    // Key list and header text come from the same parse and so name the same teams.
    v_equipes_cabecalho = m_relatorio.queries().writeTeamList(mmEquipe->toPlainText()).header;
    m_relatorio.setTeamsText(v_equipes_cabecalho);
}

void TF_RComissoesFaturamentoLiquidacao::SpeedButton1Click(QObject *)
{
    mmEquipe->setFocus();
    const QVariant chosen = F_PesquisaGlobal5->Open(CommissionQueries::teamLookupSql(), 1, 2, 2, pgWordSearch, QString());
    if (chosen.isNull())
        return;
    // Added as a line of its own, so teams can be picked one after another; the same team picked
    // twice stays twice.
    mmEquipe->appendPlainText(chosen.toString());
    mmEquipe->setFocus();
    // The focus is still in the box, so its exit handler has not run and the label is updated
    // directly.
    mmEquipeExit(mmEquipe);
}

void TF_RComissoesFaturamentoLiquidacao::mmEquipeExit(QObject *)
{
    lnlEquipeVenda->setText(teamsChosen() ? QString() : ven111::messages::allTeams());
}

void TF_RComissoesFaturamentoLiquidacao::B_AgenteClick(QObject *)
{
    // The lookup lists only the agents of the teams now in the team box.
    MontarListaEquipes();
    const QVariant chosen = F_PesquisaGlobal5->Open(CommissionQueries::agentLookupSql(teamsChosen()), 1, 2, 3,
                                                    pgWordSearch, QString());
    if (chosen.isNull())
        return;
    edtRep->SetValue(chosen.toDouble());
    // Setting the value by code does not leave the field, so the check is called directly. The
    // lookup was not passed the company, so a picked agent can still be refused here.
    edtRepExit(edtRep);
}

void TF_RComissoesFaturamentoLiquidacao::edtRepExit(QObject *)
{
    const qint64 agent = qint64(edtRep->GetValue());
    if (agent == 0) {
        lblRep->setText(ven111::messages::allAgents());
        return;
    }
    CommissionQueries &queries = m_relatorio.queries();
    const std::optional<QString> name = queries.agentName(agent, queries.currentCompany());
    if (name) {
        lblRep->setText(*name);
        return;
    }
    // The refused code is replaced by 0, which a run takes as every agent. The label stays empty
    // until the field is left again.
    ui::MessageBox::warning(this, ven111::messages::invalidAgent());
    edtRep->setFocus();
    lblRep->clear();
    edtRep->SetValue(0);
}

void TF_RComissoesFaturamentoLiquidacao::edtRepKeyDown(QObject *, int key)
{
    // F3 goes through the button's click, so key and mouse take the same guarded path.
    if (key == Qt::Key_F3)
        B_Agente->click();
}

void TF_RComissoesFaturamentoLiquidacao::mmEquipeKeyDown(QObject *, int key)
{
    if (key == Qt::Key_F3)
        SpeedButton1->click();
}

bool TF_RComissoesFaturamentoLiquidacao::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (watched == edtRep)
            ui::guarded(edtRep, [&] { edtRepKeyDown(edtRep, key); });
        else if (watched == mmEquipe)
            ui::guarded(mmEquipe, [&] { mmEquipeKeyDown(mmEquipe, key); });
    }
    // The key is not used up here: the base class still gets it and decides whether it goes on to
    // the field.
    return TF_Print_Form5::eventFilter(watched, event);
}

// Returns only when the queries are open and have rows; a refusal or a cancel leaves by another
// way, so the caller can go straight on to printing.
void TF_RComissoesFaturamentoLiquidacao::runQueries(const ven111::Filters &filters)
{
    // A large period takes a while: the user sees the step and may stop it.
    std::optional<QString> refusal;
    {
        ui::LongTask task(this, ui::LongTask::queryingText());
        try {
            task.run([&] { v_equipes_cabecalho = m_relatorio.open(filters).header; });
        } catch (const ven111::InvalidFilter &refused) {
            // Only noted here, because the wait is still on the screen; the block's end closes it
            // before the message box appears.
            refusal = refused.message();
        } catch (const ui::Cancelled &) {
            // Nothing half-read stays behind; the filters stay as they were.
            m_relatorio.queries().Q_Relatorio().close();
            m_relatorio.queries().QResumo().close();
            // Passed on, so that B_VisualizaClick stops before it prints from the closed queries.
            throw;
        }
    }
    if (refusal)
        refuse(*refusal);   // once the wait cursor has gone
}

void TF_RComissoesFaturamentoLiquidacao::B_VisualizaClick(QObject *sender)
{
    TF_Print_Form5::B_VisualizaClick(sender);
    // A company outside the user's list (or without its parameters) leaves
    // the box empty: the report would print without a company.
    if (cmbEmpresa->currentIndex() < 0)
        refuse(ven111::messages::missingCompany(), cmbEmpresa);
    CommissionQueries &queries = m_relatorio.queries();
    ven111::Filters filters;
    // Read from the query's current row, which the box's index handler keeps on the selected
    // company.
    filters.company = queries.currentCompany();
    filters.agent = qint64(edtRep->GetValue());
    filters.from = edtDataFatIni->date();
    filters.to = edtDataFatFim->date();
    filters.teamText = mmEquipe->toPlainText();
    // Dates at fault are named before any wait, with the focus on the field.
    try {
        ven111::checkDates(filters.from, filters.to);
    } catch (const ven111::InvalidFilter &refused) {
        // No initial date puts the focus on the initial field, and only the final date missing
        // puts it on the final one. With both dates valid the order is reversed, and the initial
        // field gets the focus.
        refuse(refused.message(), !filters.from.isValid() || filters.to.isValid() ? edtDataFatIni : edtDataFatFim);
    }
    runQueries(filters);
    // Set after the queries have succeeded, so a refused or cancelled run leaves the earlier
    // header texts in place.
    m_relatorio.setHeaderTexts({cmbEmpresa->currentText(),
                                CommissionReport::agentText(edtRep->text(), filters.agent == 0
                                                                                ? CommissionReport::allAgentsName()
                                                                                : lblRep->text()),
                                CommissionReport::periodText(filters.from, filters.to)});

    report::Report &ppRelatorio = m_relatorio.ppRelatorio();
    if (sender == B_Visualiza) {
        ppRelatorio.setDeviceType(QStringLiteral("Screen"));
        ppRelatorio.setAllowPrintToFile(true);
        std::unique_ptr<TF_Preview> preview(new TF_Preview(this));
        F_Preview = preview.get();
        // Declared after preview and therefore destroyed first: F_Preview is set to null before
        // the window it points to is deleted, also when Execute() throws.
        struct Forget {
            ~Forget() { F_Preview = nullptr; }
        } forget;
        preview->Execute(ppRelatorio);
    } else {
        // A sender other than B_Visualiza means printing. The device type is set on each run, as
        // the report object keeps it from the run before.
        ppRelatorio.setDeviceType(QStringLiteral("Printer"));
        ppRelatorio.print();
    }
}
