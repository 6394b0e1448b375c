/*
 * Loads the report's SQL texts into queries, binds the filters to them and runs them. A report run
 * goes through open(): the dates are checked, the team key list is rewritten, the row query is
 * opened and the summary is filled from its rows. The company list is a separate query whose
 * current row stands for the chosen company, so openCompanies() must come before the methods that
 * read or move that row.
 */
#include "ven111/commission_queries.h"
#include "ven111/price_table_summary.h"
#include "ven111/statements.h"

#include "data/clausula_in.h"

namespace ven111 {

CommissionQueries::CommissionQueries(QObject *parent)
    : QObject(parent)
{
    m_empresa.setSql(statementLines(QStringLiteral("q_empresa")));
    m_relatorio.setSql(statementLines(QStringLiteral("q_relatorio")));
    m_resumo.setSql(statementLines(QStringLiteral("q_resumo")));
}

void CommissionQueries::openCompanies()
{
    m_empresa.close();
    m_empresa.open();
}

bool CommissionQueries::locateCompany(qint64 company)
{
    // The search moves the query's own cursor and leaves it on the match, which is the row
    // currentCompany() then reads.
    for (m_empresa.first(); !m_empresa.eof(); m_empresa.next()) {
        if (m_empresa.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asInteger() == company)
            return true;
    }
    m_empresa.first();
    return false;
}

qint64 CommissionQueries::currentCompany()
{
    return m_empresa.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asInteger();
}

QString CommissionQueries::currentCompanyText()
{
    return m_empresa.fieldByName(QStringLiteral("RAZAO_SOCIAL")).asString();
}

TeamList CommissionQueries::writeTeamList(const QString &teamText)
{
    const TeamList list = parseTeamList(teamText);
    // Emptied first, so codes of an earlier choice do not stay. A blank box leaves the list empty
    // with filtered false, which stands for every team, not for none.
    LimparClausulaIn(teamListKey);
    for (const QString &code : list.codes)
        InserirClausulaIn(teamListKey, code);
    return list;
}

void CommissionQueries::bindReportParameters(const Filters &filters, bool teamsChosen)
{
    // Codes are passed as double, which holds whole numbers exactly up to 2^53.
    m_relatorio.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(double(filters.company));
    m_relatorio.paramByName(QStringLiteral("codigo_representante")).setAsFloat(double(filters.agent));
    m_relatorio.paramByName(QStringLiteral("data_inicial")).setAsDate(filters.from);
    m_relatorio.paramByName(QStringLiteral("data_final")).setAsDate(filters.to);
    m_relatorio.paramByName(QStringLiteral("filtrar_equipe")).setAsInteger(teamsChosen ? 1 : 0);
    // Parameters that the summary statement does not have are passed over.
    for (const db::Param &param : m_relatorio.params()) {
        if (db::Param *copy = m_resumo.findParam(param.name()))
            copy->assign(param);
    }
}

TeamList CommissionQueries::open(const Filters &filters)
{
    checkDates(filters.from, filters.to);
    const TeamList teams = writeTeamList(filters.teamText);
    m_relatorio.close();
    m_resumo.close();
    bindReportParameters(filters, teams.filtered);
    m_relatorio.open();
    // The summary statement's rows are those of the report's rows grouped
    // once more: they come from the rows read, not from a second run.
    openPriceTableSummary(m_relatorio, m_resumo);
    if (m_relatorio.isEmpty())
        throw InvalidFilter(messages::noData());
    return teams;
}

std::optional<QString> CommissionQueries::agentName(qint64 agent, qint64 company)
{
    db::Query check;
    check.setSql(statementLines(QStringLiteral("verifica_agente")));
    check.paramByName(QStringLiteral("codigo_representante")).setAsFloat(double(agent));
    check.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(double(company));
    check.open();
    if (check.isEmpty())
        return std::nullopt;
    return check.fieldByName(QStringLiteral("Descrição")).asString();
}

QString CommissionQueries::teamLookupSql()
{
    return statementLines(QStringLiteral("pesquisa_equipe")).join(u'\n');
}

QString CommissionQueries::agentLookupSql(bool teamsChosen)
{
    QString sql = statementLines(QStringLiteral("pesquisa_agente")).join(u'\n');
    // Appended after the statement's last line, so that statement must end where a further AND
    // condition can follow. The 10 is teamListKey written out: change both together.
    if (teamsChosen)
        sql += QStringLiteral("   AND EV.CODIGO_EQUIPE_VENDA in (select c.caracter from norda.clausula_in c where c.chave = 10) ");
    return sql;
}

} // namespace ven111
