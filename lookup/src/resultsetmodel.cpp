/*
 * Presents a query as a table, reading cells from the query's cache and holding just the row and
 * column counts itself. A change of the query belongs between beginQueryChange and endQueryChange,
 * which reset the views and take the counts anew. Rows are added in batches when a view asks for
 * more or when fetchAtLeast needs them. An optional check column shows its values as boxes, and
 * ticks are written back as local values of the query.
 */
#include "lookup/resultsetmodel.h"
#include <db/query.h>
#include <limits>

using namespace Qt::StringLiterals;

namespace lookup {

namespace {

constexpr int fetchBatch = 256;

// Numeric fields compare as numbers and others as trimmed text, so 1.0 and " 1 " are ticks, while
// null and "true" are not.
bool isTickValue(const db::Value &v)
{
    if (v.isNull())
        return false;
    switch (v.dataType()) {
    case db::FieldType::Integer:
    case db::FieldType::Float:
        return v.asFloat() == 1.0;
    default:
        return v.asString().trimmed() == u"1";
    }
}

} // namespace

ResultSetModel::ResultSetModel(db::Query &query, QObject *parent)
    : QAbstractTableModel(parent), m_query(query)
{
}

void ResultSetModel::beginQueryChange()
{
    // A second begin joins the change already running, since Qt resets must come in matched pairs.
    // The first end closes it.
    if (m_changing)
        return;
    m_changing = true;
    beginResetModel();
}

void ResultSetModel::endQueryChange()
{
    if (!m_changing)
        return;
    // The counts are renewed before endResetModel because views read them during that call. The
    // changing flag is cleared first as well, so views may fetch more rows at once.
    syncShape();
    m_changing = false;
    endResetModel();
}

void ResultSetModel::syncShape()
{
    if (m_query.active()) {
        // Counts the rows fetched so far; canFetchMore reports whether others remain.
        m_rows = m_query.fetchedRowCount();
        m_columns = m_query.fieldCount();
    } else {
        m_rows = 0;
        m_columns = 0;
    }
}

void ResultSetModel::setCheckColumn(int column)
{
    if (m_checkColumn == column)
        return;
    // Flags, header and cell contents all depend on the check column, so the views start over.
    beginResetModel();
    m_checkColumn = column;
    endResetModel();
}

bool ResultSetModel::isChecked(int row) const
{
    if (m_checkColumn < 0 || row < 0 || row >= m_rows)
        return false;
    return isTickValue(m_query.valueAt(row, m_checkColumn));
}

void ResultSetModel::setChecked(int row, bool checked)
{
    if (m_checkColumn < 0 || row < 0 || row >= m_rows)
        return;
    const db::Value old = m_query.valueAt(row, m_checkColumn);
    // The tick keeps the column's kind, a number 1 or 0 or the text "1" or "0", so isTickValue
    // reads it back correctly.
    const bool numeric = old.dataType() == db::FieldType::Integer
        || old.dataType() == db::FieldType::Float;
    const QVariant tick = numeric ? QVariant(qint64(checked ? 1 : 0))
                                  : QVariant(checked ? u"1"_s : u"0"_s);
    m_query.setLocalValue(row, m_checkColumn, tick);
    const QModelIndex cell = index(row, m_checkColumn);
    Q_EMIT dataChanged(cell, cell, {Qt::CheckStateRole, Qt::DisplayRole});
}

void ResultSetModel::tickEveryRow(Tick tick)
{
    if (m_checkColumn < 0)
        return;
    // Ticks are set on loaded rows alone, so the rest must be loaded first.
    fetchAll();
    for (int row = 0; row < m_rows; ++row) {
        // Tick::All gives true, Tick::Invert the opposite of the present state, and any other
        // value clears the tick.
        const bool ticked = tick == Tick::All || (tick == Tick::Invert && !isChecked(row));
        setChecked(row, ticked);
    }
}

void ResultSetModel::fetchAll()
{
    fetchAtLeast(std::numeric_limits<int>::max());
}

void ResultSetModel::fetchAtLeast(int rows)
{
    // A request for 2 rows may load a whole batch. fetchAll passes the largest int, so its loop
    // ends when nothing is left to fetch.
    while (m_rows < rows && canFetchMore({}))
        fetchMore({});
}

QVariant ResultSetModel::valueAt(int row, int column) const
{
    if (row < 0 || row >= m_rows || column < 0 || column >= m_columns)
        return {};
    const db::Value v = m_query.valueAt(row, column);
    // A database null becomes an invalid QVariant, which callers can tell from an empty text.
    return v.isNull() ? QVariant() : v.value();
}

QString ResultSetModel::textAt(int row, int column) const
{
    if (row < 0 || row >= m_rows || column < 0 || column >= m_columns)
        return {};
    return m_query.valueAt(row, column).asString();
}

QString ResultSetModel::fieldName(int column) const
{
    if (column < 0 || column >= m_columns)
        return {};
    return m_query.field(column).fieldName();
}

int ResultSetModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and cells of a table have no children.
    return parent.isValid() ? 0 : m_rows;
}

int ResultSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

QVariant ResultSetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows || index.column() >= m_columns)
        return {};
    if (index.column() == m_checkColumn) {
        if (role == Qt::CheckStateRole)
            return isChecked(index.row()) ? Qt::Checked : Qt::Unchecked;
        if (role == Qt::DisplayRole)
            return {};   // painted as a box
    }
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return m_query.valueAt(index.row(), index.column()).displayText();
    if (role == Qt::EditRole)
        return valueAt(index.row(), index.column());
    return {};
}

bool ResultSetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.column() != m_checkColumn || role != Qt::CheckStateRole)
        return false;
    // A partially checked state counts as unchecked.
    setChecked(index.row(), value.toInt() == Qt::Checked);
    return true;
}

Qt::ItemFlags ResultSetModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && index.column() == m_checkColumn)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant ResultSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return {};   // the row indicator carries no numbers
    if (section == m_checkColumn)
        return QString();
    return fieldName(section);
}

bool ResultSetModel::canFetchMore(const QModelIndex &parent) const
{
    // Nothing is fetched during a change, when the counts no longer match the query. Rows already
    // cached but not yet announced count as more, even after the query has read everything.
    return !parent.isValid() && !m_changing && m_query.active()
        && (m_rows < m_query.fetchedRowCount() || !m_query.allFetched());
}

void ResultSetModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    // Rows already in the cache (navigation may have fetched them) come first.
    int loaded = m_query.fetchedRowCount();
    if (loaded <= m_rows) {
        m_query.fetchMore(fetchBatch);
        loaded = m_query.fetchedRowCount();
    }
    // Without new rows the insert range would be empty, which beginInsertRows does not accept.
    if (loaded <= m_rows)
        return;
    // The range is inclusive and announced before m_rows grows: with 256 rows shown and 512 loaded
    // it is 256 to 511.
    beginInsertRows({}, m_rows, loaded - 1);
    m_rows = loaded;
    endInsertRows();
}

} // namespace lookup
