#pragma once
#include <QAbstractTableModel>

namespace db {
class Query;
class Value;
}

namespace lookup {

// Read-only table over a query's cached result set. Rows come in batches as
// the view scrolls (canFetchMore/fetchMore), so the first rows show at once
// whatever the size of the result. One column may be a check-box column:
// ticking it edits the query's local cache only.
class ResultSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ResultSetModel(db::Query &query, QObject *parent = nullptr);

    // Reset around anything that reopens or closes the query.
    void beginQueryChange();
    void endQueryChange();

    // -1 for none.
    void setCheckColumn(int column);
    int checkColumn() const { return m_checkColumn; }
    bool isChecked(int row) const;
    void setChecked(int row, bool checked);
    enum class Tick { All, None, Invert };
    // Walks every row of the result (fetching the rest) and ticks it as asked.
    void tickEveryRow(Tick tick);

    // Fetches until at least `rows` rows are loaded or the result is exhausted.
    void fetchAtLeast(int rows);
    void fetchAll();
    // The value of a cell as a variant; a null cell gives a null variant.
    QVariant valueAt(int row, int column) const;
    // The value of a cell as text; empty for null.
    QString textAt(int row, int column) const;
    QString fieldName(int column) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

private:
    void syncShape();
    db::Query &m_query;
    int m_rows = 0;
    int m_columns = 0;
    int m_checkColumn = -1;
    bool m_changing = false;
};

} // namespace lookup
