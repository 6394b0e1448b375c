/*
 * Lets the user search a caller's query and pick one row or tick several, and returns the chosen
 * values as a list of texts. The caller fills parametrosPesquisa and calls Open(), which runs the
 * query once to learn its columns, binds the special ones and enters the modal loop. Showing the
 * dialog queues FormShow(), which starts the first filtered search; later searches rebuild the
 * statement from the same parameters. Those parameters must therefore last until the values are
 * read, and they are reset after each Open(), however it ends.
 */
#include "lookup/tf_pesquisaglobal5report.h"
#include "lookup/activerowdelegate.h"
#include "lookup/busycursor.h"
#include "lookup/keyrouting.h"
#include "lookup/lookuptexts.h"
#include "ui/screencentre.h"
#include "lookup/lookupengine.h"
#include "lookup/resultsetmodel.h"
#include "ui_tf_pesquisaglobal5report.h"
#include <QHeaderView>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QStyle>
#include <ui/application.h>
#include <ui/messagebox.h>

using namespace Qt::StringLiterals;
using lookup::ResultSetModel;

TF_PesquisaGlobal5Report *F_PesquisaGlobal5Report = nullptr;

namespace {

const QString selectionColumn = u"SEL"_s;
constexpr int checkColumnWidth = 41;     // px
constexpr int firstColumnMinWidth = 50;  // px

} // namespace

TF_PesquisaGlobal5Report::TF_PesquisaGlobal5Report(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TF_PesquisaGlobal5Report>())
{
    ui->setupUi(this);
    m_engine = new lookup::LookupEngine(
        ui->cxGrid1,
        {ui->ComboBox1, ui->ComboBox2, ui->Word_Search, ui->RadioMaiuscula, ui->RadioMinuscula},
        this);
    m_delegate = new lookup::ActiveRowDelegate(ui->cxGrid1);
    ui->cxGrid1->setItemDelegate(m_delegate);
    // Gives the engine the layout step to call after opening a query, so that widths and hidden
    // columns are applied again to the new result.
    m_engine->setAfterOpen([this] { layoutColumns(); });
    ui->b_SelecionarTodos->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    ui->b_DesmarcarTodos->setIcon(style()->standardIcon(QStyle::SP_DialogDiscardButton));
    ui->b_InverterSelecao->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));

    ui::centreOnEachShow(this);
    lookup::translateLookup(this);
    lookup::installLookupMenus(this, ui->cxGrid1, {ui->Pesquisar1, ui->OK1, ui->Cancela1, ui->Localizar1},
                               ui->Word_Search, {ui->Word_Search});

    connect(ui->B_OK, &QToolButton::clicked, this, [this] { B_OKClick(); });
    connect(ui->B_Cancela, &QToolButton::clicked, this, [this] { B_CancelaClick(); });
    connect(ui->B_Localiza, &QToolButton::clicked, this, [this] { B_LocalizaClick(); });
    connect(ui->Pesquisar1, &QAction::triggered, this, [this] { B_LocalizaClick(); });
    connect(ui->OK1, &QAction::triggered, this, [this] { B_OKClick(); });
    connect(ui->Cancela1, &QAction::triggered, this, [this] { B_CancelaClick(); });
    connect(ui->Localizar1, &QAction::triggered, this, [this] { Localizar1Click(); });
    connect(ui->Word_Search, &QLineEdit::textChanged, this,
            [this](const QString &text) { Word_SearchChange(text); });
    // Any change of the boxes, by the user or by code, searches again.
    connect(ui->chkAtivos, &QCheckBox::toggled, this, [this] { B_LocalizaClick(); });
    connect(ui->chkInativos, &QCheckBox::toggled, this, [this] { B_LocalizaClick(); });
    connect(ui->cxGrid1, &QTableView::doubleClicked, this,
            [this] { cxGrid1DBTableView1DblClick(); });
    // Ticking all rows may move the current row, so it is saved and put back. The lambda is copied
    // into each connection because this local ends with the constructor.
    auto tick = [this](ResultSetModel::Tick how) {
        ui::guarded(this, [this, how] {
            const int row = m_engine->currentRow();
            m_engine->model().tickEveryRow(how);
            m_engine->setCurrentRow(row);
        });
    };
    connect(ui->b_SelecionarTodos, &QToolButton::clicked, this,
            [tick] { tick(ResultSetModel::Tick::All); });
    connect(ui->b_DesmarcarTodos, &QToolButton::clicked, this,
            [tick] { tick(ResultSetModel::Tick::None); });
    connect(ui->b_InverterSelecao, &QToolButton::clicked, this,
            [tick] { tick(ResultSetModel::Tick::Invert); });

    ResetParametros();
}

TF_PesquisaGlobal5Report::~TF_PesquisaGlobal5Report()
{
    if (F_PesquisaGlobal5Report == this)
        F_PesquisaGlobal5Report = nullptr;
}

void TF_PesquisaGlobal5Report::ResetParametros()
{
    parametrosPesquisa = TParametrosPesquisa{};
}

QString TF_PesquisaGlobal5Report::Predicado(const QString &operador, const QString &valor) const
{
    return lookup::predicate(operador, valor);
}

// Cancel and failure both give nullopt. An accepted dialog gives a list, which is empty when
// several rows may be chosen and none of two or more is ticked.
std::optional<QStringList> TF_PesquisaGlobal5Report::Open()
{
    try {
        return openLookup();
    } catch (...) {
        // The caller just gets no list; the user is not bothered.
        ResetParametros();
        m_engine->close();
        return std::nullopt;
    }
}

std::optional<QStringList> TF_PesquisaGlobal5Report::openLookup()
{
    auto &p = parametrosPesquisa;
    const bool selection = p.utilizaMultiplasSelecao;
    ui->pnlMultiplasSelecao->setVisible(selection);

    // Without an explicit name, the filter turns on when the SQL contains ATIVO in upper or lower
    // case, even inside a longer word. p is a reference, so the name set here is also the one
    // later searches use.
    if (p.nomeCampoAtivo.isEmpty() && p.Sql.toUpper().contains(u"ATIVO"))
        p.nomeCampoAtivo = u"ATIVO"_s;
    m_activeFilter = !p.nomeCampoAtivo.isEmpty();
    ui->pnlAtivo->setVisible(m_activeFilter);

    m_engine->close();
    auto closeQuery = qScopeGuard([this] { m_engine->close(); });
    // This unfiltered run supplies the field names for bindColumns(); the rows the user sees come
    // from the search that FormShow() starts.
    m_engine->statement().reset(u"SELECT T.*  FROM ("_s, p.Sql, u") T "_s);
    m_engine->run();

    ui->B_Localiza->setVisible(true);
    ui->Panel1->setVisible(true);
    ui->Pesquisar1->setEnabled(true);
    bindColumns();
    // A value that is not a number converts to 0, and the resulting index -1 selects no operator.
    ui->ComboBox2->setCurrentIndex(p.DefaultOperator.toInt() - 1);
    m_tag = 1;

    if (exec() != QDialog::Accepted)
        return std::nullopt;
    // Order matters: chosenValues() needs both the parameters and the open query, so the reset
    // follows it and the guard closes the query last.
    QStringList values = chosenValues();
    ResetParametros();
    return values;
}

void TF_PesquisaGlobal5Report::bindColumns()
{
    const auto &p = parametrosPesquisa;
    // -1 stands for "no such column" in both indexes. It matches no column number, so the loops
    // below need no extra test for it.
    m_activeField = m_activeFilter ? m_engine->lastFieldNamed(p.nomeCampoAtivo.toUpper()) : -1;
    m_selField = p.utilizaMultiplasSelecao ? m_engine->lastFieldNamed(selectionColumn) : -1;
    m_engine->model().setCheckColumn(m_selField);
    m_delegate->setActiveColumn(m_activeField);

    const QStringList names = m_engine->fieldNames();
    QStringList searchable;
    // DefaultField counts within this shortened list. For SEL, CODE, NAME, ATIVO with both special
    // columns bound, the box holds CODE and NAME, and DefaultField 1 selects CODE.
    for (int c = 0; c < names.size(); ++c) {
        if (c != m_activeField && c != m_selField)
            searchable << names.at(c);
    }
    ui->ComboBox1->clear();
    ui->ComboBox1->addItems(searchable);
    ui->ComboBox1->setCurrentIndex(p.DefaultField.toInt() - 1);
    // Needed after the indexes are set, because the layout during run() could only use those of
    // the previous query.
    layoutColumns();
}

void TF_PesquisaGlobal5Report::layoutColumns()
{
    const int fields = m_engine->model().columnCount();
    int shown = 0;   // the active flag not counted, "SEL" counted
    for (int c = 0; c < fields; ++c) {
        // Also shows columns again that an earlier query had hidden, since the grid is reused.
        ui->cxGrid1->setColumnHidden(c, c == m_activeField);
        if (c != m_activeField)
            ++shown;
    }
    QHeaderView *header = ui->cxGrid1->horizontalHeader();
    // Up to three columns share the grid's width; more get the width of their contents and can be
    // resized. SEL, CODE, NAME, ATIVO with ATIVO as the flag counts 3, so it stretches.
    if (shown > 3) {
        header->setSectionResizeMode(QHeaderView::Interactive);
        ui->cxGrid1->resizeColumnsToContents();
    } else {
        header->setSectionResizeMode(QHeaderView::Stretch);
    }
    // Comes after the mode for the whole header, which would overwrite this one. Fixed keeps the
    // check column at its width while the others stretch.
    if (m_selField >= 0) {
        header->setSectionResizeMode(m_selField, QHeaderView::Fixed);
        header->resizeSection(m_selField, checkColumnWidth);
    }
    // Only the first ordinary column gets the minimum width, and only in the resizable layout; the
    // loop stops there.
    for (int c = 0; c < fields; ++c) {
        if (c == m_selField || c == m_activeField)
            continue;
        if (shown > 3 && header->sectionSize(c) < firstColumnMinWidth)
            header->resizeSection(c, firstColumnMinWidth);
        break;
    }
}

QStringList TF_PesquisaGlobal5Report::chosenValues()
{
    const auto &p = parametrosPesquisa;
    ResultSetModel &model = m_engine->model();
    const int resultField = p.ResultField.toInt();
    if (!p.utilizaMultiplasSelecao)
        return {model.textAt(m_engine->currentRow(), resultField - 1)};

    // In multiple choice, ResultField counts from the column after SEL: with SEL at index 0,
    // ResultField 2 reads column 2. If SEL is absent, -1 + 2 gives 1, the same column as in single
    // choice.
    const int column = model.checkColumn() + resultField;
    // A lone row counts as chosen even when it is not ticked, which lets a search with one hit
    // close the dialog by itself.
    if (m_engine->rowCountUpTo2() == 1)
        return {model.textAt(0, column)};
    // Without this, the loop could miss ticked rows beyond those already fetched.
    model.fetchAll();
    QStringList values;
    for (int row = 0; row < model.rowCount(); ++row) {
        if (model.isChecked(row))
            values << model.textAt(row, column);
    }
    return values;
}

// accept() and reject() both pass through here. After an accept the parameters are kept, because
// chosenValues() still needs them.
void TF_PesquisaGlobal5Report::done(int result)
{
    if (result != QDialog::Accepted)
        ResetParametros();
    QDialog::done(result);
}

void TF_PesquisaGlobal5Report::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    ui->Word_Search->setFocus();
    ui->Word_Search->selectAll();
    // The search may close the dialog at once: let the modal loop run first.
    QMetaObject::invokeMethod(this, &TF_PesquisaGlobal5Report::FormShow, Qt::QueuedConnection);
}

void TF_PesquisaGlobal5Report::FormShow()
{
    {
        // Reset the boxes quietly, so that passing through "neither ticked"
        // neither searches nor complains; then search once.
        const QSignalBlocker blockActive(ui->chkAtivos);
        const QSignalBlocker blockInactive(ui->chkInativos);
        ui->chkInativos->setChecked(false);
        ui->chkAtivos->setChecked(true);
    }
    // Runs without any action by the user, so a query with a single matching row is accepted right
    // after the dialog appears.
    B_LocalizaClick();
}

void TF_PesquisaGlobal5Report::B_OKClick()
{
    accept();
}

void TF_PesquisaGlobal5Report::B_CancelaClick()
{
    reject();
}

void TF_PesquisaGlobal5Report::B_LocalizaClick()
{
    ui::guarded(this, [this] {
        // Returns before the statement is touched, so the rows of the last search stay in the
        // grid.
        if (m_activeFilter && !ui->chkAtivos->isChecked() && !ui->chkInativos->isChecked()) {
            ui::MessageBox::information(
                this, lookup::lookupMessage(u"informeSituacao"_s));
            return;
        }
        const auto &p = parametrosPesquisa;
        auto &statement = m_engine->statement();
        // A fresh statement: the earlier condition and every tick go.
        statement.reset(u"SELECT T.*  FROM ("_s, p.Sql, u") T "_s);
        lookup::BusyCursor busy;
        statement.setCondition({m_engine->conditionLine()});
        // appendLine() puts the flag test after the ORDER BY marker. That is valid SQL here
        // because the marker is a comment and reset() has dropped any sort. The line starts with
        // AND, so it relies on conditionLine() having opened the WHERE clause.
        if (m_activeFilter) {
            const QString flag = lookup::quoteIdentifier(p.nomeCampoAtivo);
            const bool active = ui->chkAtivos->isChecked();
            const bool inactive = ui->chkInativos->isChecked();
            // Rows whose flag is null match neither = 1 nor = 0, so they appear only with both
            // boxes ticked, when no test is added.
            statement.appendLine(active && inactive ? QString()
                                 : active          ? u" AND "_s + flag + u" = 1 "_s
                                                   : u" AND "_s + flag + u" = 0 "_s);
        }
        m_engine->run();
        if (m_engine->rowCountUpTo2() == 1)
            B_OKClick();
    });
}

void TF_PesquisaGlobal5Report::Localizar1Click()
{
    B_LocalizaClick();
    ui->cxGrid1->setFocus();
}

void TF_PesquisaGlobal5Report::Word_SearchChange(const QString &text)
{
    ui->B_Localiza->setEnabled(!text.isEmpty());
}

void TF_PesquisaGlobal5Report::cxGrid1DBTableView1DblClick()
{
    const int row = m_engine->currentRow();
    if (row < 0)
        return;
    // Ticks the row first so that it is among the returned values, together with rows ticked
    // earlier.
    if (parametrosPesquisa.utilizaMultiplasSelecao)
        m_engine->model().setChecked(row, true);
    B_OKClick();
}
