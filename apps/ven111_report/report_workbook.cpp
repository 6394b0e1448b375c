#include "report_workbook.h"

#include "reportframe/xlsxtableexport.h"
#include "ven111/commission_queries.h"
#include "ven111/overall_rate.h"

#include <iterator>

namespace {

struct ColumnText {
    const char16_t *field, *caption, *format;
};

// Number formats as the report prints them: quantities with three decimals,
// weights, values and rates with two.
constexpr const char16_t *kQuantity = u"#,##0.000";
constexpr const char16_t *kAmount = u"#,##0.00";
constexpr const char16_t *kWhole = u"0";

// The report's columns in its order; the codes of the team and the agent last.
constexpr ColumnText kRowColumns[] = {
    {u"EQUIPE", u"Equipe", u""},
    {u"AGENTE", u"Agente", u""},
    {u"QUANTIDADE_FATURADO", u"Faturado Qtde", kQuantity},
    {u"PESO_FATURADO", u"Faturado Peso", kAmount},
    {u"VALOR_FATURADO", u"Faturado Valor", kAmount},
    {u"QUANTIDADE_RECEBIDO", u"Recebido Qtde", kQuantity},
    {u"PESO_RECEBIDO", u"Recebido Peso", kAmount},
    {u"VALOR_RECEBIDO", u"Recebido Valor", kAmount},
    {u"NUMERO_TABELA", u"Comissão Tabela", kWhole},
    {u"ALIQUOTA_COMISSAO", u"Comissão %", kAmount},
    {u"VALOR_COMISSAO", u"Comissão Valor", kAmount},
    {u"CODIGO_EQUIPE_VENDA", u"Código Equipe", kWhole},
    {u"CODIGO_REPRESENTANTE", u"Código Agente", kWhole},
};

// The summary's line per price table, in the report's order.
constexpr ColumnText kSummaryColumns[] = {
    {u"QUANTIDADE_FATURADO", u"Faturado Qtde", kQuantity},
    {u"PESO_FATURADO", u"Faturado Peso", kAmount},
    {u"VALOR_FATURADO", u"Faturado Valor", kAmount},
    {u"QUANTIDADE_RECEBIDO", u"Recebido Qtde", kQuantity},
    {u"PESO_RECEBIDO", u"Recebido Peso", kAmount},
    {u"VALOR_RECEBIDO", u"Recebido Valor", kAmount},
    {u"NUMERO_TABELA", u"Comissão Tabela", kWhole},
    {u"ALIQUOTA_COMISSAO", u"Comissão %", kAmount},
    {u"VALOR_COMISSAO", u"Comissão Valor", kAmount},
};

template <std::size_t N>
std::vector<reportframe::XlsxColumn> columns(const ColumnText (&texts)[N])
{
    std::vector<reportframe::XlsxColumn> out;
    out.reserve(N);
    for (const ColumnText &t : texts)
        out.push_back({QString::fromUtf16(t.field), QString::fromUtf16(t.caption), QString::fromUtf16(t.format)});
    return out;
}

// The summary's "Total Geral" as the report prints it: the sums and the
// overall rate, in the place of the price table.
reportframe::XlsxTotalLine grandTotal()
{
    const QString commission = QStringLiteral("VALOR_COMISSAO"), received = QStringLiteral("VALOR_RECEBIDO");
    reportframe::XlsxTotalLine total;
    total.caption = QStringLiteral("Total Geral");
    total.captionField = QStringLiteral("NUMERO_TABELA");
    for (const char16_t *field : {u"QUANTIDADE_FATURADO", u"PESO_FATURADO", u"VALOR_FATURADO", u"QUANTIDADE_RECEBIDO",
                                  u"PESO_RECEBIDO", u"VALOR_RECEBIDO", u"VALOR_COMISSAO"})
        total.summedFields.push_back(QString::fromUtf16(field));
    total.computedFields.emplace_back(QStringLiteral("ALIQUOTA_COMISSAO"), [=](const reportframe::XlsxTotalLine::Sums &sums) {
        return ven111::overallRate(sums.value(commission), sums.value(received));
    });
    return total;
}

} // namespace

void writeReportWorkbook(ven111::CommissionQueries &queries, const QString &path)
{
    reportframe::XlsxTableExport().write(
        {{QStringLiteral("VEN111"), &queries.Q_Relatorio(), columns(kRowColumns), std::nullopt},
         {QStringLiteral("Resumo"), &queries.QResumo(), columns(kSummaryColumns), grandTotal()}},
        path);
}
