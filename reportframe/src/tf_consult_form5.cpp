/*
 * Adds a search button and sorting by column title to the single window. A title click travels
 * from the grid's header through ui::guarded to CliqueTitulo, which rewrites the SQL of the query
 * behind the grid and opens it again. A grid takes part only after bindTitleSort, and its model
 * must then be a QueryTableModel.
 */
#include "reportframe/tf_consult_form5.h"

#include "reportframe/querytablemodel.h"
#include "reportframe/titlesort.h"
#include "ui/application.h"
#include "ui/focusexit.h"
#include "ui/languagecomponent.h"

#include "db/query.h"

#include <QApplication>
#include <QHeaderView>
#include <QPrintDialog>
#include <QTableView>

using namespace Qt::StringLiterals;

TF_Consult_Form5::TF_Consult_Form5(QWidget *parent) : TF_Single_Form5(parent)
{
    Ui::TF_Consult_Form5::setupUi(ToolBar1);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    ui::LanguageComponent::attach(this, u":/reportframe/language/tf_consult_form5.json"_s);
    // The search button keeps its hint but does not show it.
    B_Localiza->installEventFilter(this);
    connect(B_Localiza, &QToolButton::clicked, this,
            [this] { ui::guarded(B_Localiza, [this] { B_LocalizaClick(B_Localiza); }); });
}

// Leaves the focused field first, so that its exit handling has run before a derived window's
// search or export reads the fields.
void TF_Consult_Form5::B_LocalizaClick(QObject *)
{
    ui::leaveFocus(this);
}

void TF_Consult_Form5::CliqueTitulo(QTableView *grid, int column)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Restores the cursor on each way out, also when the cast fails or the query throws.
    struct RestoreCursor {
        ~RestoreCursor() { QApplication::restoreOverrideCursor(); }
    } restore;
    // The cast sees only the grid's own model: a proxy in between, or no model, gives null and
    // ends in the exception.
    auto *model = qobject_cast<reportframe::QueryTableModel *>(grid->model());
    if (!model)
        throw std::logic_error("CliqueTitulo: the grid does not show a query");
    db::Query &query = model->query();
    const QString fieldName = model->fieldName(column);
    query.setSql(reportframe::sortedByTitle(query.sql(), fieldName));
    query.open();
}

void TF_Consult_Form5::bindTitleSort(QTableView *grid)
{
    connect(grid->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this, grid](int column) { ui::guarded(grid, [&] { CliqueTitulo(grid, column); }); });
}

// Created at the first request and kept, so later calls share one dialog and the settings held in
// m_printer.
QPrintDialog *TF_Consult_Form5::PrintDialog1()
{
    if (!m_printDialog) {
        m_printDialog = new QPrintDialog(&m_printer, this);
        m_printDialog->setObjectName(u"PrintDialog1"_s);
    }
    return m_printDialog;
}

bool TF_Consult_Form5::eventFilter(QObject *watched, QEvent *event)
{
    // Swallowing the event suppresses the tooltip while its text stays set on the button.
    if (watched == B_Localiza && event->type() == QEvent::ToolTip)
        return true;
    return TF_Single_Form5::eventFilter(watched, event);
}
