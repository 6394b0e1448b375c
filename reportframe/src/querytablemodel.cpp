/*
 * Presents a query's rows to Qt views through row and column counts kept in the model. Opening or
 * closing the query reloads both counts, and scrolling raises the row count batch by batch. Cell
 * texts and titles are read from the query on each request, so the query must outlive the model.
 */
#include "reportframe/querytablemodel.h"

#include "db/query.h"

namespace reportframe {

namespace {

constexpr int fetchBatch = 256;

} // namespace

QueryTableModel::QueryTableModel(db::Query &query, QObject *parent) : QAbstractTableModel(parent), m_query(query)
{
    connect(&query, &db::Query::opened, this, &QueryTableModel::reset);
    connect(&query, &db::Query::closed, this, &QueryTableModel::reset);
    // The query may already be open, and then no signal would arrive to load the counts.
    reset();
}

void QueryTableModel::reset()
{
    beginResetModel();
    const bool active = m_query.active();
    // A closed query counts as 0 by 0, so the bounds checks in data() stop before reading it.
    m_rows = active ? m_query.fetchedRowCount() : 0;
    m_columns = active ? m_query.fieldCount() : 0;
    endResetModel();
}

QString QueryTableModel::fieldName(int column) const
{
    return column >= 0 && column < m_columns ? m_query.field(column).fieldName() : QString();
}

int QueryTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int QueryTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

QVariant QueryTableModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_rows || index.column() >= m_columns)
        return {};
    return m_query.valueAt(index.row(), index.column()).displayText();
}

QVariant QueryTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section < m_columns ? QVariant(m_query.field(section).displayName()) : QVariant();
    return section + 1;
}

bool QueryTableModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && m_query.active() && !m_query.allFetched();
}

void QueryTableModel::fetchMore(const QModelIndex &parent)
{
    if (parent.isValid() || !m_query.active())
        return;
    // Fetching comes first because the insertion must be announced with its exact range: with 256
    // rows shown and 100 added, rows 256 to 355.
    const int added = m_query.fetchMore(fetchBatch);
    if (added <= 0)
        return;
    beginInsertRows({}, m_rows, m_rows + added - 1);
    m_rows += added;
    endInsertRows();
}

} // namespace reportframe
