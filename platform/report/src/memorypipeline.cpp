/*
 * Holds a table in memory and serves values from the current row by field index.
 */
#include "report/memorypipeline.h"

namespace report {

MemoryPipeline::MemoryPipeline(QStringList fieldNames, std::vector<QVariantList> rows)
    : m_fields(std::move(fieldNames)), m_rows(std::move(rows))
{
}

void MemoryPipeline::setFieldNames(QStringList fieldNames)
{
    m_fields = std::move(fieldNames);
}

void MemoryPipeline::appendRow(QVariantList row)
{
    m_rows.push_back(std::move(row));
}

void MemoryPipeline::clear()
{
    m_rows.clear();
    // Rows appended after this are read from the first one again.
    m_row = 0;
}

// Ignores case; with duplicate names the first wins.
int MemoryPipeline::fieldIndex(const QString &name) const
{
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// An unknown field (-1), a short row or a position past the end gives an invalid QVariant.
QVariant MemoryPipeline::value(int fieldIndex) const
{
    if (m_row >= m_rows.size() || fieldIndex < 0)
        return {};
    const QVariantList &row = m_rows[m_row];
    return fieldIndex < row.size() ? row[fieldIndex] : QVariant();
}

} // namespace report
