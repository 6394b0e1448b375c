#pragma once
#include "report/pipeline.h"
#include <QStringList>
#include <QVariantList>
#include <vector>

namespace report {

// Rows held in memory: fixtures, benchmarks, and data computed in code.
class MemoryPipeline : public Pipeline {
public:
    MemoryPipeline() = default;
    explicit MemoryPipeline(QStringList fieldNames, std::vector<QVariantList> rows = {});

    void setFieldNames(QStringList fieldNames);
    void appendRow(QVariantList row);   // one value per field, in field order
    void clear();

    void first() override { m_row = 0; }
    void next() override { ++m_row; }
    bool eof() const override { return m_row >= m_rows.size(); }
    int rowCount() const override { return int(m_rows.size()); }
    int fieldIndex(const QString &name) const override;
    QVariant value(int fieldIndex) const override;
    using Pipeline::value;

private:
    QStringList m_fields;
    std::vector<QVariantList> m_rows;
    std::size_t m_row = 0;
};

} // namespace report
