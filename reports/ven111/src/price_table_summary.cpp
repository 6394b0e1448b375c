#include "ven111/price_table_summary.h"

#include "db/decimal_number.h"
#include "db/query.h"

#include <QMap>
#include <algorithm>
#include <array>
#include <optional>

namespace ven111 {

namespace {

// The summed columns, in the summary's column order after NUMERO_TABELA.
constexpr std::array kSummed = {u"QUANTIDADE_FATURADO", u"PESO_FATURADO", u"VALOR_FATURADO", u"QUANTIDADE_RECEBIDO",
                                u"PESO_RECEBIDO", u"VALOR_RECEBIDO", u"VALOR_COMISSAO"};
constexpr int kReceived = 5;     // VALOR_RECEBIDO in kSummed
constexpr int kCommission = 6;   // VALOR_COMISSAO

// A SQL SUM: NULLs skipped, NULL when every value was; compensated, as the
// database's own sum, so that many amounts add up to the decimal sum.
class DecimalSum {
public:
    void add(const QVariant &value)
    {
        if (value.isNull())
            return;
        m_sum.add(value.toDouble());
        m_any = true;
    }
    std::optional<double> value() const
    {
        if (!m_any)
            return std::nullopt;
        return db::decimalNumber(m_sum.value());
    }

private:
    db::CompensatedSum m_sum;
    bool m_any = false;
};

struct Group {
    QVariant table;
    std::array<DecimalSum, kSummed.size()> sums;
};

QVariant optionalValue(const std::optional<double> &value)
{
    return value ? QVariant(*value) : QVariant();
}

} // namespace

void openPriceTableSummary(db::Query &rows, db::Query &summary)
{
    const db::Field &table = rows.fieldByName(QStringLiteral("NUMERO_TABELA"));
    std::vector<const db::Field *> summed;
    std::vector<db::Query::Column> columns{{table.fieldName(), table.dataType()}};
    for (const char16_t *name : kSummed) {
        summed.push_back(&rows.fieldByName(QString::fromUtf16(name)));
        columns.push_back({summed.back()->fieldName(), summed.back()->dataType()});
    }
    columns.push_back({QStringLiteral("ALIQUOTA_COMISSAO"), db::FieldType::Float});

    // Grouped by the table's number; NULL is a group of its own.
    QMap<std::pair<bool, double>, Group> groups;
    for (rows.first(); !rows.eof(); rows.next()) {
        const QVariant number = table.value();
        Group &group = groups[{number.isNull(), number.isNull() ? 0.0 : number.toDouble()}];
        group.table = number;
        for (std::size_t c = 0; c < summed.size(); ++c)
            group.sums[c].add(summed[c]->value());
    }
    rows.first();

    struct Line {
        std::optional<double> received;
        std::vector<QVariant> values;
    };
    std::vector<Line> lines;
    for (const Group &group : groups) {
        Line line{group.sums[kReceived].value(), {group.table}};
        for (const DecimalSum &sum : group.sums)
            line.values.push_back(optionalValue(sum.value()));
        const std::optional<double> commission = group.sums[kCommission].value();
        std::optional<double> rate;
        if (commission && line.received && *line.received != 0.0)
            rate = db::decimalNumber(*commission / *line.received * 100);
        line.values.push_back(optionalValue(rate));
        lines.push_back(std::move(line));
    }
    // Largest received value first; NULL sorts above every number, as a
    // descending order puts it on the server.
    std::stable_sort(lines.begin(), lines.end(), [](const Line &a, const Line &b) {
        if (!a.received || !b.received)
            return !a.received && b.received;
        return *a.received > *b.received;
    });
    std::vector<std::vector<QVariant>> result;
    result.reserve(lines.size());
    for (Line &line : lines)
        result.push_back(std::move(line.values));
    summary.openRows(columns, std::move(result));
}

} // namespace ven111
