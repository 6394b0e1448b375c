/*
 * Shows the rows of a caller's SELECT in a modal grid dialog and hands back one value from the row
 * the user accepts. Open() drives it all: it wraps the SQL as a subquery, runs it, prepares the
 * search panel and then blocks in exec(). Buttons, menu actions, double-clicks and header clicks
 * end in the same few click methods, which either end the modal loop or let m_engine search or
 * sort. The query is closed again when Open() returns, so the result is read there.
 */
#include "lookup/tf_pesquisaglobal2.h"
#include "lookup/keyrouting.h"
#include "lookup/lookuptexts.h"
#include "ui/screencentre.h"
#include "lookup/lookupengine.h"
#include "ui_tf_pesquisaglobal2.h"
#include <QHeaderView>
#include <QScopeGuard>
#include <QStyle>
#include <ui/application.h>

using namespace Qt::StringLiterals;

TF_PesquisaGlobal2 *F_PesquisaGlobal2 = nullptr;

TF_PesquisaGlobal2::TF_PesquisaGlobal2(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TF_PesquisaGlobal2>())
{
    ui->setupUi(this);
    m_engine = new lookup::LookupEngine(
        ui->DBGrid1,
        {ui->ComboBox1, ui->ComboBox2, ui->Word_Search, ui->RadioMaiuscula, ui->RadioMinuscula},
        this);
    // The header emits sectionClicked, which the sort depends on, only while its sections are
    // clickable.
    ui->DBGrid1->horizontalHeader()->setSectionsClickable(true);
    m_engine->setFitsColumnsToContents(true);
    ui->B_Pesquisa->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));

    // Enter anywhere in the search panel searches instead of confirming.
    ui::centreOnEachShow(this);
    lookup::translateLookup(this, u":/lookup/language/tf_pesquisaglobal2.json"_s);
    lookup::installLookupMenus(this, ui->DBGrid1,
                               {ui->Pesquisar1, ui->OK1, ui->Cancela1, ui->Localizar1}, ui->Panel1,
                               {ui->Word_Search, ui->ComboBox1, ui->ComboBox2, ui->B_Pesquisa,
                                ui->RadioMaiuscula, ui->RadioMinuscula, ui->RadioIdentico});

    connect(ui->B_OK, &QToolButton::clicked, this, [this] { B_OKClick(); });
    connect(ui->B_Cancela, &QToolButton::clicked, this, [this] { B_CancelaClick(); });
    connect(ui->B_Pesquisa, &QToolButton::clicked, this, [this] { B_PesquisaClick(); });
    connect(ui->Pesquisar1, &QAction::triggered, this, [this] { B_PesquisaClick(); });
    connect(ui->OK1, &QAction::triggered, this, [this] { B_OKClick(); });
    connect(ui->Cancela1, &QAction::triggered, this, [this] { B_CancelaClick(); });
    connect(ui->Localizar1, &QAction::triggered, this, [this] { Localizar1Click(); });
    connect(ui->DBGrid1, &QTableView::doubleClicked, this, [this] { B_OKClick(); });
    connect(ui->DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { DBGrid1TitleClick(column); });
}

TF_PesquisaGlobal2::~TF_PesquisaGlobal2()
{
    // Cleared only if it points at this instance, so destroying another dialog leaves the global
    // alone.
    if (F_PesquisaGlobal2 == this)
        F_PesquisaGlobal2 = nullptr;
}

QVariant TF_PesquisaGlobal2::Open(const QString &SQL, int ResultField, int DefaultField,
                                  int DefaultOperator, pgStyle Style)
{
    m_engine->close();
    // Closes the query on each way out: cancel, accept or an exception from run(). The return
    // value is computed before the guard fires, so currentValue() still reads an open query.
    auto closeQuery = qScopeGuard([this] { m_engine->close(); });
    m_engine->statement().reset(u"SELECT * FROM ("_s, SQL, u")"_s);
    m_engine->run();

    const bool wordSearch = Style == pgWordSearch;
    ui->B_Pesquisa->setVisible(wordSearch);
    ui->Panel1->setVisible(wordSearch);
    ui->Pesquisar1->setEnabled(wordSearch);
    if (wordSearch) {
        ui->ComboBox1->clear();
        ui->ComboBox1->addItems(m_engine->fieldNames());
        // Callers count fields and operators from 1, the boxes from 0: DefaultField 1 selects item
        // 0, and 0 becomes -1, which leaves the box without a selection.
        ui->ComboBox1->setCurrentIndex(DefaultField - 1);
        ui->ComboBox2->setCurrentIndex(DefaultOperator - 1);
    }

    // Cancelling yields an invalid QVariant, so callers can test isValid() before using the
    // result.
    if (exec() != QDialog::Accepted)
        return {};
    return m_engine->currentValue(ResultField - 1);
}

QString TF_PesquisaGlobal2::Predicado(const QString &operador, const QString &valor) const
{
    return lookup::predicate(operador, valor);
}

void TF_PesquisaGlobal2::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The previous word stays, not selected.
    if (!ui->Panel1->isHidden()) {
        ui->Word_Search->setFocus();
        ui->Word_Search->deselect();
    } else {
        ui->DBGrid1->setFocus();
    }
}

void TF_PesquisaGlobal2::B_OKClick()
{
    accept();
}

void TF_PesquisaGlobal2::B_CancelaClick()
{
    reject();
}

void TF_PesquisaGlobal2::B_PesquisaClick()
{
    ui::guarded(this, [this] { m_engine->search(); });
}

void TF_PesquisaGlobal2::Localizar1Click()
{
    B_PesquisaClick();
    ui->DBGrid1->setFocus();
}

void TF_PesquisaGlobal2::DBGrid1TitleClick(int column)
{
    ui::guarded(this, [this, column] { m_engine->sortByColumn(column); });
}
