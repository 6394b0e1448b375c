/*
 * Runs a lookup's statement and keeps query, model and grid in step. Both run and reopen pass
 * through openWith, which resets the model around the change and then lets afterOpen prepare the
 * grid. A search and a title sort each edit their own part of the marked statement and run it
 * again, so a new condition keeps the sort and a new sort keeps the condition.
 */
#include "lookup/lookupengine.h"
#include "lookup/busycursor.h"
#include "lookup/resultsetmodel.h"
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTableView>
#include <db/query.h>

using namespace Qt::StringLiterals;

namespace lookup {

LookupEngine::LookupEngine(QTableView *grid, SearchControls controls, QObject *parent)
    : QObject(parent), m_grid(grid), m_controls(controls), m_query(std::make_unique<db::Query>())
{
    m_query->setDatabaseName(u"Data_Base"_s);
    m_model = new ResultSetModel(*m_query, this);
    m_grid->setModel(m_model);
}

// The grid, a sibling, may be gone already; it lets go of a deleted model itself.
LookupEngine::~LookupEngine() = default;

void LookupEngine::openWith(const std::function<void()> &prepare)
{
    m_model->beginQueryChange();
    // The guard also runs when prepare or open throws, so the model reset is always completed.
    // afterOpen then works inside a noexcept destructor, so the after-open step must not throw.
    auto done = qScopeGuard([this] {
        m_model->endQueryChange();
        afterOpen();
    });
    prepare();
    m_query->open();
}

void LookupEngine::run()
{
    openWith([this] { m_query->setSql(m_statement.lines()); });
}

void LookupEngine::reopen()
{
    // Closing first makes the following open run the same SQL again, with the parameter values set
    // by then.
    openWith([this] { m_query->close(); });
}

void LookupEngine::close()
{
    m_model->beginQueryChange();
    m_query->close();
    m_model->endQueryChange();
}

void LookupEngine::afterOpen()
{
    for (int c = 0; c < m_model->columnCount(); ++c) {
        const bool rowId = m_model->fieldName(c).toUpper() == u"ROWID";
        // The flag is written for visible columns too, because one grid serves many statements.
        m_grid->setColumnHidden(c, m_hidesRowId && rowId);
    }
    if (m_fitsColumns)
        fitColumns();
    // The step runs before a cell is chosen, so columns it hides are passed over by setCurrentRow.
    if (m_afterOpenStep)
        m_afterOpenStep();
    setCurrentRow(0);
}

void LookupEngine::fitColumns()
{
    QHeaderView *header = m_grid->horizontalHeader();
    const int last = m_model->columnCount() - 1;
    // A search shows the same columns over fewer rows: they keep the width
    // they had, so the grid does not narrow and leave its right part empty.
    const QStringList fields = fieldNames();
    QList<int> before;
    if (fields == m_fittedFields)
        for (int c = 0; c < last; ++c)
            before << header->sectionSize(c);
    header->setStretchLastSection(false);
    m_grid->resizeColumnsToContents();
    // A column that was 80 wide stays at 80 when its contents now need 50, and grows to 120 when
    // they need 120.
    for (int c = 0; c < before.size(); ++c)
        header->resizeSection(c, qMax(before[c], header->sectionSize(c)));
    // Set again, so the last column takes what is left of the grid now.
    header->setStretchLastSection(true);
    m_fittedFields = fields;
}

CaseMode LookupEngine::caseMode() const
{
    // A dialog may leave out the case buttons; the comparison is then exact.
    if (m_controls.upper && m_controls.upper->isChecked())
        return CaseMode::Upper;
    if (m_controls.lower && m_controls.lower->isChecked())
        return CaseMode::Lower;
    return CaseMode::Exact;
}

QString LookupEngine::comparisonKey() const
{
    // The shown item is in the user's language; its data is the comparison's name.
    const QVariant key = m_controls.comparison->currentData();
    return key.isValid() ? key.toString() : m_controls.comparison->currentText();
}

QString LookupEngine::conditionLine() const
{
    // A dialog that gives no search controls must not call search.
    Q_ASSERT(m_controls.column && m_controls.comparison && m_controls.word);
    return lookup::conditionLine(caseMode(), m_controls.column->currentText(),
                                 comparisonKey(),
                                 m_controls.word->text());
}

void LookupEngine::search()
{
    BusyCursor busy;
    m_statement.setCondition({conditionLine()});
    run();
}

void LookupEngine::sortByColumn(int column)
{
    BusyCursor busy;
    m_statement.setSortColumn(m_model->fieldName(column));
    run();
}

QStringList LookupEngine::fieldNames() const
{
    QStringList names;
    for (int c = 0; c < m_query->fieldCount(); ++c)
        names << m_query->field(c).fieldName();
    return names;
}

int LookupEngine::lastFieldNamed(const QString &upperName) const
{
    // Counting down makes the rightmost of several equal names win. The caller passes the name in
    // upper case.
    for (int c = m_query->fieldCount() - 1; c >= 0; --c) {
        if (m_query->field(c).fieldName().toUpper() == upperName)
            return c;
    }
    return -1;
}

int LookupEngine::rowCountUpTo2()
{
    // Enough to tell none, one and several rows apart without loading the whole result.
    m_model->fetchAtLeast(2);
    return qMin(2, m_model->rowCount());
}

int LookupEngine::currentRow() const
{
    const QModelIndex current = m_grid->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void LookupEngine::setCurrentRow(int row)
{
    // On an empty result there is no row to select and the current cell stays as it is.
    if (row < 0 || row >= m_model->rowCount())
        return;
    int column = m_grid->currentIndex().isValid() ? m_grid->currentIndex().column() : 0;
    // A hidden cell is a poor cursor position, so the search moves right to the next visible
    // column, stopping at the last one.
    while (column < m_model->columnCount() - 1 && m_grid->isColumnHidden(column))
        ++column;
    m_grid->setCurrentIndex(m_model->index(row, qMin(column, m_model->columnCount() - 1)));
}

QVariant LookupEngine::currentValue(int field) const
{
    // Without a current row the row is -1, for which the model returns a null value.
    return m_model->valueAt(currentRow(), field);
}

} // namespace lookup
