#pragma once
#include <QAbstractTableModel>

namespace db { class Query; }

namespace reportframe {

// Read-only grid model over a query of a consultation window: one column per
// field (titles: display names), cells as display texts, rows fetched in
// batches as the view scrolls. Follows the query: closing or reopening it
// resets the model.
class QueryTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit QueryTableModel(db::Query &query, QObject *parent = nullptr);

    db::Query &query() const { return m_query; }
    QString fieldName(int column) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

private:
    void reset();

    db::Query &m_query;
    int m_rows = 0;
    int m_columns = 0;
};

} // namespace reportframe
