/*
 * Runs a modal lookup over the statement the caller has put into the engine's query. Showing the
 * dialog opens the query: showEvent leads to FormShow, which prepares the search panel and the
 * pattern before reopening. A search changes just the parameter, while a title click rewrites the
 * SQL. After OK, Open copies the current row into Results and returns one of its columns, and the
 * query is closed on every way out.
 */
#include "lookup/tf_pesquisaglobal.h"
#include "lookup/busycursor.h"
#include "lookup/keyrouting.h"
#include "lookup/lookuptexts.h"
#include "ui/screencentre.h"
#include "lookup/lookupengine.h"
#include "lookup/resultsetmodel.h"
#include "lookup/sortclauserewrite.h"
#include "ui_tf_pesquisaglobal.h"
#include <QHeaderView>
#include <QKeyEvent>
#include <QScopeGuard>
#include <QStyle>
#include <db/query.h>
#include <stdexcept>
#include <ui/application.h>
#include <ui/messagebox.h>

using namespace Qt::StringLiterals;

TF_PesquisaGlobal *F_PesquisaGlobal = nullptr;

namespace {

const QString searchParam = u"WordSearch"_s;

} // namespace

TF_PesquisaGlobal::TF_PesquisaGlobal(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TF_PesquisaGlobal>())
{
    ui->setupUi(this);
    // No search controls are passed, since this dialog searches through a query parameter and not
    // through the engine's condition.
    m_engine = new lookup::LookupEngine(ui->DBGrid1, {}, this);
    // The header emits sectionClicked for clickable sections only, and the title sort depends on
    // it.
    ui->DBGrid1->horizontalHeader()->setSectionsClickable(true);
    m_engine->setFitsColumnsToContents(true);
    ui->B_Pesquisa->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));

    // The grid's menu keys act only while the grid has the focus.
    ui::centreOnEachShow(this);
    lookup::translateLookup(this, u":/lookup/language/tf_pesquisaglobal.json"_s);
    lookup::attachContextMenu(ui->DBGrid1, {ui->Pesquisar1, nullptr, ui->OK1, ui->Cancela1});
    lookup::attachContextMenu(ui->Panel1, {ui->Pesquisar2});

    connect(ui->B_OK, &QToolButton::clicked, this, [this] { B_OKClick(); });
    connect(ui->B_Cancela, &QToolButton::clicked, this, [this] { B_CancelaClick(); });
    connect(ui->B_Pesquisa, &QToolButton::clicked, this, [this] { B_PesquisaClick(); });
    connect(ui->Pesquisar1, &QAction::triggered, this, [this] { B_PesquisaClick(); });
    connect(ui->OK1, &QAction::triggered, this, [this] { B_OKClick(); });
    connect(ui->Cancela1, &QAction::triggered, this, [this] { B_CancelaClick(); });
    connect(ui->Pesquisar2, &QAction::triggered, this, [this] { Pesquisar2Click(); });
    connect(ui->DBGrid1, &QTableView::doubleClicked, this, [this] { B_OKClick(); });
    connect(ui->DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { DBGrid1TitleClick(column); });
}

TF_PesquisaGlobal::~TF_PesquisaGlobal()
{
    // Another instance held by the global pointer is left in place.
    if (F_PesquisaGlobal == this)
        F_PesquisaGlobal = nullptr;
}

db::Query &TF_PesquisaGlobal::Query()
{
    return m_engine->query();
}

QVariant TF_PesquisaGlobal::Open()
{
    // The guard acts after the return value has been built, so the row is read while the query is
    // still open. It also closes the query after a cancel or an exception.
    auto closeQuery = qScopeGuard([this] { m_engine->close(); });
    if (exec() != QDialog::Accepted)
        return {};
    lookup::ResultSetModel &model = m_engine->model();
    const int row = m_engine->currentRow();
    // Cleared only after OK, so a cancelled lookup keeps the row chosen before. OK without a
    // current row fills Results with one null per column.
    Results.clear();
    for (int c = 0; c < model.columnCount(); ++c)
        Results << model.valueAt(row, c);
    // ResultField 1 reads column 0; a number outside the result gives null.
    return m_engine->currentValue(ResultField - 1);
}

QVariant TF_PesquisaGlobal::GetResults(int index) const
{
    // The index is 1-based, and one outside the list gives an invalid QVariant.
    return Results.value(index - 1);
}

void TF_PesquisaGlobal::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TF_PesquisaGlobal::keyPressEvent(QKeyEvent *event)
{
    // QDialog would reject on Escape from any widget, so the key stops here.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TF_PesquisaGlobal::FormShow()
{
    ui::guarded(this, [this] {
        ui->Pesquisar1->setEnabled(WordSearch);
        // The word is emptied before the pattern is built, so the first opening searches with
        // percent signs alone.
        ui->Word_Search->clear();
        ui->Panel1->setVisible(WordSearch);
        if (WordSearch) {
            ui->Word_Search->setFocus();
            // The pattern has to be set before the reopening below, which runs with the values
            // present then. Without WordSearch the parameter is not touched, as the statement need
            // not have it.
            setSearchPattern();
        } else {
            ui->DBGrid1->setFocus();
        }
        m_engine->reopen();
    });
}

void TF_PesquisaGlobal::setSearchPattern()
{
    // The word is put in upper case, so the caller's statement has to compare it with upper-case
    // text. "ana" becomes "%ANA%" with RadioButton1, "%ANA" with RadioButton3 and "ANA%"
    // otherwise.
    const QString word = ui->Word_Search->text().toUpper().trimmed();
    QString pattern = word + u'%';
    if (ui->RadioButton1->isChecked())
        pattern = u'%' + word + u'%';
    else if (ui->RadioButton3->isChecked())
        pattern = u'%' + word;
    Query().paramByName(searchParam).setAsString(pattern);
}

void TF_PesquisaGlobal::B_OKClick()
{
    accept();
}

void TF_PesquisaGlobal::B_CancelaClick()
{
    reject();
}

void TF_PesquisaGlobal::B_PesquisaClick()
{
    ui::guarded(this, [this] {
        setSearchPattern();
        m_engine->reopen();
    });
}

void TF_PesquisaGlobal::Pesquisar2Click()
{
    B_PesquisaClick();
    // The grid's menu keys need the focus there, so OK and cancel work from the keyboard after a
    // search.
    ui->DBGrid1->setFocus();
}

void TF_PesquisaGlobal::DBGrid1TitleClick(int column)
{
    ui::guarded(this, [this, column] {
        lookup::BusyCursor busy;
        db::Query &query = Query();
        // The closing line break is part of the form rewriteSortClause expects.
        const QString previous = query.sql().join(u'\n') + u'\n';
        // A copy, because the values must outlast both changes of the SQL below. They are put back
        // by name, and a name the new text lacks is skipped.
        const std::vector<db::Param> kept = query.params();
        auto restoreParams = [&query, &kept] {
            for (const db::Param &param : kept) {
                if (db::Param *same = query.findParam(param.name()))
                    same->assign(param);
            }
        };
        const std::optional<QString> rewritten =
            lookup::rewriteSortClause(previous, m_engine->model().fieldName(column));
        try {
            // A statement that cannot be split takes the same path as a failed reopening: one
            // message, then the previous state.
            if (!rewritten)
                throw std::runtime_error("statement not rebuilt");
            query.setSql(QStringList{*rewritten});
            restoreParams();
            m_engine->reopen();
        } catch (const std::exception &) {
            ui::MessageBox::error(this, lookup::lookupMessage(u"erroFiltro"_s));
            // The old text goes in before its parameters, which are looked up in the query by
            // name, and the reopening brings the former rows back.
            query.setSql(previous);
            restoreParams();
            m_engine->reopen();
            ui::abort();
        }
    });
}
