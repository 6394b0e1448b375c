/*
 * Runs a caller's SELECT in a modal lookup dialog and returns one column of the accepted row, with
 * an optional initial sort. Open() builds and runs the statement, fills the search boxes, records
 * the mode in m_tag and blocks in exec(); showEvent() reads m_tag during that call to place the
 * focus. A search that leaves exactly one row accepts the dialog by itself, after which Open()
 * reads the value and closes the query.
 */
#include "lookup/tf_pesquisaglobal5.h"
#include "lookup/keyrouting.h"
#include "lookup/lookuptexts.h"
#include "ui/screencentre.h"
#include "lookup/lookupengine.h"
#include "ui_tf_pesquisaglobal5.h"
#include <QHeaderView>
#include <QScopeGuard>
#include <ui/application.h>

using namespace Qt::StringLiterals;

TF_PesquisaGlobal5 *F_PesquisaGlobal5 = nullptr;

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TF_PesquisaGlobal5>())
{
    ui->setupUi(this);
    m_engine = new lookup::LookupEngine(
        ui->DBGrid1,
        {ui->ComboBox1, ui->ComboBox2, ui->Word_Search, ui->RadioMaiuscula, ui->RadioMinuscula},
        this);
    m_engine->setHidesRowIdColumns(true);
    m_engine->setFitsColumnsToContents(true);
    ui->DBGrid1->horizontalHeader()->setSectionsClickable(true);

    ui::centreOnEachShow(this);
    lookup::translateLookup(this);
    lookup::installLookupMenus(this, ui->DBGrid1, {ui->Pesquisar1, ui->OK1, ui->Cancela1, ui->Localizar1},
                               ui->Word_Search, {ui->Word_Search});

    connect(ui->B_OK, &QToolButton::clicked, this, [this] { B_OKClick(); });
    connect(ui->B_Cancela, &QToolButton::clicked, this, [this] { B_CancelaClick(); });
    connect(ui->B_Localiza, &QToolButton::clicked, this, [this] { B_LocalizaClick(); });
    connect(ui->Pesquisar1, &QAction::triggered, this, [this] { B_LocalizaClick(); });
    connect(ui->OK1, &QAction::triggered, this, [this] { B_OKClick(); });
    connect(ui->Cancela1, &QAction::triggered, this, [this] { B_CancelaClick(); });
    connect(ui->Localizar1, &QAction::triggered, this, [this] { Localizar1Click(); });
    connect(ui->DBGrid1, &QTableView::doubleClicked, this, [this] { DBGrid1DblClick(); });
    connect(ui->DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { DBGrid1TitleClick(column); });
    connect(ui->Word_Search, &QLineEdit::textChanged, this,
            [this](const QString &text) { Word_SearchChange(text); });
}

TF_PesquisaGlobal5::~TF_PesquisaGlobal5()
{
    if (F_PesquisaGlobal5 == this)
        F_PesquisaGlobal5 = nullptr;
}

QVariant TF_PesquisaGlobal5::Open(const QString &SQL, int ResultField, int DefaultField,
                                  int DefaultOperator, pgStyle Style, const QString &OrderField)
{
    m_engine->close();
    auto closeQuery = qScopeGuard([this] { m_engine->close(); });
    m_engine->statement().reset(u"SELECT * FROM ("_s, SQL, u")"_s);
    // The sort has to come after reset(), which rebuilds every line of the statement, and before
    // run(). The whole text is quoted as a single column name, so a list or a trailing DESC would
    // not work as one.
    if (!OrderField.trimmed().isEmpty())
        m_engine->statement().setSortColumn(OrderField.trimmed());
    m_engine->run();

    const bool wordSearch = Style == pgWordSearch;
    ui->B_Localiza->setVisible(wordSearch);
    ui->Panel1->setVisible(wordSearch);
    ui->Pesquisar1->setEnabled(wordSearch);
    if (wordSearch) {
        ui->ComboBox1->clear();
        ui->ComboBox1->addItems(m_engine->fieldNames());
        const int rowId = m_engine->lastFieldNamed(u"ROWID"_s);
        // Selected before ROWID is taken out, because DefaultField counts the fields of the full
        // query. With ROWID, CODE, NAME and DefaultField 2, item 1 (CODE) is selected; removing
        // item 0 then moves it to index 0, and CODE stays current.
        ui->ComboBox1->setCurrentIndex(DefaultField - 1);
        if (rowId >= 0)
            ui->ComboBox1->removeItem(rowId);
        ui->ComboBox2->setCurrentIndex(DefaultOperator - 1);
    }
    // Must be set before exec(), since showEvent() runs inside it.
    m_tag = wordSearch ? 1 : 0;

    if (exec() != QDialog::Accepted)
        return {};
    return m_engine->currentValue(ResultField - 1);
}

QString TF_PesquisaGlobal5::Predicado(const QString &operador, const QString &valor) const
{
    return lookup::predicate(operador, valor);
}

void TF_PesquisaGlobal5::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_tag == 1) {
        ui->Word_Search->setFocus();
        // The previous word is selected, so typing replaces it.
        ui->Word_Search->selectAll();
    } else {
        ui->DBGrid1->setFocus();
    }
}

void TF_PesquisaGlobal5::B_OKClick()
{
    accept();
}

void TF_PesquisaGlobal5::B_CancelaClick()
{
    reject();
}

void TF_PesquisaGlobal5::B_LocalizaClick()
{
    // accept() only ends the modal loop; the value is read afterwards in Open(). With no rows the
    // dialog stays open, so the user can change the word.
    ui::guarded(this, [this] {
        m_engine->search();
        // One row is the answer; more rows leave the choice to the user.
        if (m_engine->rowCountUpTo2() == 1)
            B_OKClick();
    });
}

void TF_PesquisaGlobal5::Localizar1Click()
{
    B_LocalizaClick();
    ui->DBGrid1->setFocus();
}

void TF_PesquisaGlobal5::DBGrid1DblClick()
{
    B_OKClick();
}

void TF_PesquisaGlobal5::DBGrid1TitleClick(int column)
{
    ui::guarded(this, [this, column] { m_engine->sortByColumn(column); });
}

void TF_PesquisaGlobal5::Word_SearchChange(const QString &text)
{
    // textChanged also fires when code changes the text, so the button follows both kinds of
    // change.
    ui->B_Localiza->setEnabled(!text.isEmpty());
}
