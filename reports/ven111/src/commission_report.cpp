/*
 * Joins the queries to the printed layout: two pipelines feed the report rows and the summary to
 * the report, and handlers registered by name fill in what is worked out during printing. open()
 * has to run before the report is printed. The company, agent and period texts are only stored
 * until a header band is printed, while the teams text goes into its element at once.
 */
#include "ven111/commission_report.h"
#include "ven111/overall_rate.h"
#include "ven111/statements.h"

#include "data/database_routines.h"
#include "db/connection.h"
#include "db/database.h"
#include "ui/dateformat.h"

#include <algorithm>

namespace ven111 {

namespace {
const QString layoutResource = QStringLiteral(":/ven111/layout/pprelatorio.json");

// The database user of the session, printed in the page footer.
QString sessionUser()
{
    db::Database *database = db::Database::findByAlias(QStringLiteral("Data_Base"));
    // Without a connected database the footer's user stays empty instead of the page failing.
    return database && database->handle() ? database->handle()->user() : QString();
}
} // namespace

// The pipelines are built on queries inside m_queries, which is declared before them and therefore
// already exists here.
CommissionReport::CommissionReport(QObject *parent)
    : QObject(parent)
    , m_rows(m_queries.Q_Relatorio())
    , m_summary(m_queries.QResumo())
{
    // Must come before loadLayout(), since the layout is read from these resources.
    ensureResources();
    m_report.loadLayout(layoutResource);
    // The report's numbers are written in the Brazilian notation.
    m_report.setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    // Keeps the highest page number seen, so a page generated twice is not counted twice.
    connect(&m_report, &report::Report::pageGenerated, this, [this](int pageNo) { m_pageCount = std::max(m_pageCount, pageNo); });
    m_report.setPipeline(QStringLiteral("BDERelatorio"), &m_rows);
    m_report.setPipeline(QStringLiteral("BDEResumo"), &m_summary);
    m_report.setHandler(QStringLiteral("ppHeaderBand1BeforePrint"),
                        [this](report::Report &r) { ppHeaderBand1BeforePrint(r); });
    m_report.setHandler(QStringLiteral("ppDetailBand1BeforePrint"),
                        [this](report::Report &r) { ppDetailBand1BeforePrint(r); });
    m_report.setHandler(QStringLiteral("ppSummaryBand2BeforePrint"),
                        [this](report::Report &r) { ppSummaryBand2BeforePrint(r); });
}

CommissionReport::~CommissionReport() = default;

TeamList CommissionReport::open(const Filters &filters)
{
    const TeamList teams = m_queries.open(filters);
    setTeamsText(teams.header);
    m_aliquotasField = -1;   // the columns are read again after each opening
    return teams;
}

void CommissionReport::setHeaderTexts(const HeaderTexts &texts)
{
    m_header = texts;
}

void CommissionReport::setTeamsText(const QString &teams)
{
    m_report.element(QStringLiteral("ppEquipes")).setText(teams);
}

int CommissionReport::writePdf(const QString &path)
{
    m_report.setDeviceType(QStringLiteral("PDFFile"));
    m_report.setTextFileName(path);
    m_report.setShowPrintDialog(false);
    // The pageGenerated handler only raises the count, so without this reset a 3-page report after
    // a 10-page one would return 10.
    m_pageCount = 0;
    m_report.print();
    return m_pageCount;
}

void CommissionReport::setPageProgress(std::function<void(int page)> progress)
{
    m_pageProgress = std::move(progress);
}

QString CommissionReport::periodText(const QDate &from, const QDate &to)
{
    return ui::formatShortDate(from) + QStringLiteral(" a ") + ui::formatShortDate(to);
}

QString CommissionReport::allAgentsName()
{
    return QStringLiteral("< Todos >");
}

QString CommissionReport::agentText(const QString &code, const QString &name)
{
    return code + u' ' + name;
}

void CommissionReport::ppHeaderBand1BeforePrint(report::Report &report)
{
    // Called before the band is filled, so a throw from here leaves the handler at once.
    if (m_pageProgress)
        m_pageProgress(report.pageNo());
    // The logo is read again for every page, as the page may be printed alone.
    report.element(QStringLiteral("ppImage1")).setPicture(LogotipoEmpresa());
    report.element(QStringLiteral("ppEmpresaRelatorio")).setText(m_header.company);
    report.element(QStringLiteral("ppAgenteRelatorio")).setText(m_header.agent);
    report.element(QStringLiteral("ppEmpresaPeriodoRelatorio")).setText(m_header.period);
    report.element(QStringLiteral("ppDBTextUsuario")).setText(sessionUser());
}

// The column's index is looked up at the first detail line and kept for the rest; -1 means not
// looked up yet, and open() sets it back.
void CommissionReport::ppDetailBand1BeforePrint(report::Report &report)
{
    // An agent's single line is its own total: the agent footer shows only
    // for agents with two or more lines.
    if (m_aliquotasField < 0)
        m_aliquotasField = m_rows.fieldIndex(QStringLiteral("QUANTIDADE_ALIQUOTAS"));
    report.band(QStringLiteral("ppGroupFooterBand2"))
        .setVisible(m_rows.value(m_aliquotasField).toDouble() > 1);
}

void CommissionReport::ppSummaryBand2BeforePrint(report::Report &report)
{
    // The rate comes from the two grand totals, not from an average of the lines' rates: 25 of
    // commission on 1000 received prints "2,50". With nothing received the text is empty.
    const double commission = report.element(QStringLiteral("ppDBCalcTotalComissao")).value().toDouble();
    const double received = report.element(QStringLiteral("ppDBCalcTotalRecebido")).value().toDouble();
    report.element(QStringLiteral("ppVariableAliquotaComissaoGeral"))
        .setText(formatOverallRate(commission, received, report.locale()));
}

} // namespace ven111
