#pragma once
#include "ven111/filters.h"
#include "ven111/team_list.h"

#include "db/query.h"

#include <QObject>
#include <optional>

namespace ven111 {

// The report's statements on "Data_Base": the company list, the report rows
// and the summary per price table, plus the agent check and the lookups'
// statements. Window and batch tool both drive the report through here.
class CommissionQueries : public QObject {
    Q_OBJECT
public:
    static constexpr int teamListKey = 10;   // key list of the chosen sales teams

    explicit CommissionQueries(QObject *parent = nullptr);

    db::Query &Q_Empresa() { return m_empresa; }
    db::Query &Q_Relatorio() { return m_relatorio; }
    db::Query &QResumo() { return m_resumo; }

    // Closes and reopens the list of the companies the user may see.
    void openCompanies();
    // Puts the company list on the row of `company`; false (and the first
    // row) when the user may not see it.
    bool locateCompany(qint64 company);
    // CODIGO_EMPRESA and the shown text of the company list's current row.
    qint64 currentCompany();
    QString currentCompanyText();

    // Rebuilds key list 10 from the team box's text.
    TeamList writeTeamList(const QString &teamText);

    // Checks the dates, rebuilds the team list, binds the parameters of the
    // report rows, copies them to the summary, opens the rows and the summary
    // computed from them (openPriceTableSummary). Throws InvalidFilter with
    // the window's messages (also when there are no rows).
    TeamList open(const Filters &filters);

    // The agent's name when `agent` has orders of `company` that the user may
    // see; nullopt otherwise.
    std::optional<QString> agentName(qint64 agent, qint64 company);

    static QString teamLookupSql();
    // The agent lookup, narrowed to key list 10 when teams are chosen.
    static QString agentLookupSql(bool teamsChosen);

private:
    void bindReportParameters(const Filters &filters, bool teamsChosen);

    db::Query m_empresa;
    db::Query m_relatorio;
    db::Query m_resumo;
};

} // namespace ven111
