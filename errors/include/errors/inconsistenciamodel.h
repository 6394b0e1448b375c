#pragma once
#include <QAbstractTableModel>
#include <QList>

namespace db {
class Query;
}

namespace errors {

// The listing's grid columns over the open inconsistency query: field and
// width of each column come from the column table, captions from the
// window's text table (key "coluna.<field>") in the active language.
class InconsistenciaModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Coluna {
        QString campo;
        int largura;   // px; 0 takes the rest of the grid
    };
    static const QList<Coluna> &colunas();
    // The listing window's text table.
    static const QString tabelaTextos;

    explicit InconsistenciaModel(db::Query &query, QObject *parent = nullptr);

    // Re-reads the query (after it was closed and reopened).
    void recarrega();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    db::Query &m_query;
    QList<int> m_indices;   // query column of each grid column, -1 when missing
    int m_linhas = 0;
};

} // namespace errors
