#pragma once
#include "report/pipeline.h"

namespace report {

// Adapter for a query class with the navigation and field API of db::Query
// (first/next/eof/recordCount/findField, Field::isNull/value/index), kept a
// header-only template so that the report engine does not link the database
// layer. The query stays owned and opened by the caller.
//
//   db::Query q; ... q.open();
//   report::QueryPipeline<db::Query> pipe(q);
//   rep.setPipeline(u"BDERelatorio"_s, &pipe);
template <typename Query>
class QueryPipeline : public Pipeline {
public:
    explicit QueryPipeline(Query &query) : m_query(query) {}

    void first() override { m_query.first(); }
    void next() override { m_query.next(); }
    bool eof() const override { return m_query.eof(); }
    int rowCount() const override { return const_cast<Query &>(m_query).recordCount(); }
    int fieldIndex(const QString &name) const override
    {
        auto *field = const_cast<Query &>(m_query).findField(name);
        return field ? field->index() : -1;
    }
    QVariant value(int fieldIndex) const override
    {
        if (fieldIndex < 0 || fieldIndex >= m_query.fieldCount() || m_query.eof())
            return {};
        const auto &field = m_query.field(fieldIndex);
        return field.isNull() ? QVariant() : field.value();
    }

    using Pipeline::value;

    Query &query() const { return m_query; }

private:
    Query &m_query;
};

} // namespace report
