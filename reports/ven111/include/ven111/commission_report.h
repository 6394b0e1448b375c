#pragma once
#include "ven111/commission_queries.h"

#include "report/querypipeline.h"
#include "report/report.h"

#include <QObject>
#include <functional>

namespace ven111 {

// The VEN111 report: its queries, the layout ppRelatorio on their rows and
// the band handlers. The window is a view over it; the batch tool drives it
// without one.
class CommissionReport : public QObject {
    Q_OBJECT
public:
    // The header lines that show the filters as the user gave them.
    struct HeaderTexts {
        QString company;   // as the company box shows it: "( 01) NAME"
        QString agent;     // agent code, a blank, the agent's name or "< Todos >"
        QString period;    // "dd/mm/yyyy a dd/mm/yyyy"
    };

    explicit CommissionReport(QObject *parent = nullptr);
    ~CommissionReport() override;

    CommissionQueries &queries() { return m_queries; }
    report::Report &ppRelatorio() { return m_report; }

    // Runs the queries for the filters (see CommissionQueries::open) and puts
    // the chosen teams into the header.
    TeamList open(const Filters &filters);
    void setHeaderTexts(const HeaderTexts &texts);
    void setTeamsText(const QString &teams);

    // Writes the report as a PDF file; returns the number of pages.
    int writePdf(const QString &path);

    // Called as each page is begun (its number); what it throws stops the
    // report there (a stopped run).
    void setPageProgress(std::function<void(int page)> progress);

    static QString periodText(const QDate &from, const QDate &to);
    static QString agentText(const QString &code, const QString &name);
    // The agent's name in the header when the report covers every agent; the
    // report itself is always in Portuguese, whatever the window's language.
    static QString allAgentsName();

private:
    void ppHeaderBand1BeforePrint(report::Report &report);
    void ppDetailBand1BeforePrint(report::Report &report);
    void ppSummaryBand2BeforePrint(report::Report &report);

    CommissionQueries m_queries;
    report::Report m_report;
    report::QueryPipeline<db::Query> m_rows;
    report::QueryPipeline<db::Query> m_summary;
    HeaderTexts m_header;
    std::function<void(int page)> m_pageProgress;
    int m_aliquotasField = -1;
    int m_pageCount = 0;
};

} // namespace ven111
