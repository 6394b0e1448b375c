/*
 * Adapts a query to a Qt table view: recarrega finds the query column behind each grid column and
 * caches the row count, and the other methods answer the view from these. Cell values are read
 * from the query on demand and not copied, so the query must stay alive while the model is in use.
 * After the query is closed or reopened, recarrega has to run before the view asks again.
 */
#include "errors/inconsistenciamodel.h"

#include <db/query.h>
#include <ui/localtext.h>

using namespace Qt::StringLiterals;

namespace errors {

const QString InconsistenciaModel::tabelaTextos =
    u":/errors/language/tf_processarcontabilizacaoinconsistencia.json"_s;

const QList<InconsistenciaModel::Coluna> &InconsistenciaModel::colunas()
{
    static const QList<Coluna> tabela{
        {u"CODIGO_EMPRESA"_s, 76},
        {u"DATA"_s, 74},
        {u"CHAVE"_s, 69},
        {u"ESPECIE"_s, 126},
        {u"DOCUMENTO"_s, 146},
        {u"DESCRICAO"_s, 0},
    };
    return tabela;
}

InconsistenciaModel::InconsistenciaModel(db::Query &query, QObject *parent)
    : QAbstractTableModel(parent), m_query(query)
{
    recarrega();
}

void InconsistenciaModel::recarrega()
{
    // The reset pair makes attached views drop their old indexes, so the columns and the count can
    // change together. A closed query leaves the model with zero rows.
    beginResetModel();
    m_indices.clear();
    m_linhas = 0;
    if (m_query.active()) {
        for (const Coluna &coluna : colunas()) {
            const db::Field *field = m_query.findField(coluna.campo);
            m_indices << (field ? field->index() : -1);
        }
        // The grid shows every row at once: the footer counts them all.
        m_linhas = m_query.recordCount();
    }
    endResetModel();
}

int InconsistenciaModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_linhas;
}

int InconsistenciaModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(colunas().size());
}

QVariant InconsistenciaModel::data(const QModelIndex &index, int role) const
{
    // A field missing from the query has index -1 and gives empty cells instead of an error. The
    // default of -1 also covers the empty index list of a closed query.
    if (!index.isValid() || index.row() >= m_linhas || m_indices.value(index.column(), -1) < 0)
        return {};
    const db::Value value = m_query.valueAt(index.row(), m_indices[index.column()]);
    switch (role) {
    case Qt::DisplayRole:
        return value.displayText();
    case Qt::TextAlignmentRole: {
        const bool numero = value.dataType() == db::FieldType::Integer
                            || value.dataType() == db::FieldType::Float;
        return QVariant::fromValue(Qt::AlignVCenter | (numero ? Qt::AlignRight : Qt::AlignLeft));
    }
    default:
        return {};
    }
}

QVariant InconsistenciaModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= colunas().size())
        return {};
    if (role == Qt::DisplayRole)
        return ui::localText(tabelaTextos, u"coluna."_s + colunas()[section].campo);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignCenter);
    return {};
}

} // namespace errors
