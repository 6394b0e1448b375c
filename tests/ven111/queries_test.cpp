// The report's statements on a small host dataset worked out by hand
// (commission_fixture.h): filters, period bounds, debits, grouping, summary.
#include "commission_fixture.h"
#include "testsupport/both_backends.h"

#include "data/clausula_in.h"
#include "ven111/commission_queries.h"
#include "ven111/statements.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <tuple>

using namespace Qt::StringLiterals;
using ven111::CommissionQueries;
using ven111::Filters;

namespace {

// Rows are written positionally in the tests, so the order of the fields matters: rate comes
// before table here, but after it in key(). Equality compares the doubles exactly, which means the
// expected figures must be what the statement returns, without any tolerance.
struct ReportRow {
    QString team;
    qint64 agent;
    double rate;
    qint64 table;
    double billedQuantity, billed, received, commission;
    qint64 lines;   // quantidade_aliquotas
    auto key() const { return std::tie(team, agent, table, rate); }
    bool operator==(const ReportRow &) const = default;
};

// GoogleTest finds this by its name and the namespace of ReportRow, and uses it to show rows in a
// failed comparison; it has to stay in the same namespace as the type.
void PrintTo(const ReportRow &r, std::ostream *os)
{
    *os << r.team.toStdString() << "/" << r.agent << "/" << r.rate << "% t" << r.table << " q" << r.billedQuantity
        << " f" << r.billed << " r" << r.received << " c" << r.commission << " n" << r.lines;
}

// Reads through the caller's cursor and leaves it at the end, so a caller who needs a current row
// must move it again.
std::vector<ReportRow> reportRows(db::Query &q)
{
    std::vector<ReportRow> rows;
    for (q.first(); !q.eof(); q.next()) {
        auto f = [&](const char16_t *name) { return q.fieldByName(QString::fromUtf16(name)); };
        rows.push_back({f(u"CODIGO_EQUIPE_VENDA").asString(), f(u"CODIGO_REPRESENTANTE").asInteger(),
                        f(u"ALIQUOTA_COMISSAO").asFloat(), f(u"NUMERO_TABELA").asInteger(),
                        f(u"QUANTIDADE_FATURADO").asFloat(), f(u"VALOR_FATURADO").asFloat(),
                        f(u"VALOR_RECEBIDO").asFloat(), f(u"VALOR_COMISSAO").asFloat(),
                        f(u"QUANTIDADE_ALIQUOTAS").asInteger()});
    }
    return rows;
}

// On both backends, with the same expectations.
class Ven111Queries : public ::testing::TestWithParam<testsupport::Backend> {
protected:
    void SetUp() override
    {
        // Stands before the database is made, so that a backend without a server is skipped
        // instead of failing in the lines below.
        NORDA_SKIP_WITHOUT_SERVER(GetParam());
        hdb = std::make_unique<testsupport::HostDatabase>(
            testsupport::HostDatabase::Options{.demoData = false, .user = u"ANA"_s, .backend = GetParam()});
        ven111test::fillCommissions(*hdb);
        hdb->database();
    }

    // The end of the period comes before its start here, unlike in Filters, so that a test can
    // change the final day alone. Agent 0 and an empty team list mean no restriction.
    Filters filters(qint64 agent = 0, const QString &teams = {}, QDate to = ven111test::periodEnd(),
                    QDate from = ven111test::periodStart(), qint64 company = 1)
    {
        return Filters{company, agent, from, to, teams};
    }

    // Declared before queries, so it is destroyed after it and the statements are gone before
    // their database is. The reverse holds at the start: queries is constructed before SetUp has
    // made a database.
    std::unique_ptr<testsupport::HostDatabase> hdb;
    CommissionQueries queries;
};

} // namespace

TEST_P(Ven111Queries, ReportRowsFollowTheFilters)
{
    // The last figure counts the rates with movements in the period. For March the order has 2 %
    // and 3 %, so both rows say 2; in the "one day" case below only the 2 % movement of 10/03 is
    // left and the row says 1.
    const ReportRow a1r2{u"10"_s, 1, 2.0, 1, 10, 1700, 1000, 20, 2};   // billed: every movement of the order
    const ReportRow a1r3{u"10"_s, 1, 3.0, 1, 5, 1700, 500, 15, 2};
    const ReportRow a3{u"10"_s, 3, 1.0, 1, 4, 400, 400, 4, 1};
    const ReportRow a4{u"10"_s, 4, 2.0, 3, 1, 0, 0, 0, 1};               // credit and debit cancel out
    const ReportRow a2{u"20"_s, 2, 2.5, 2, 8, 600, 500, 12.5, 1};       // 31/03 00:00 in, 10:00 out, debit 300
    struct Case {
        const char *what;
        Filters filters;
        std::vector<ReportRow> rows;   // in report order
    };
    // Received and commission follow the period, billed does not. With 30/03 as the final day the
    // 800 of 31/03 drops out and only the debit is left: received -300, commission -300 * 2.5 % =
    // -7.5, while billed stays 800 + 100 - 300 = 600. Team codes are matched as text, so "010"
    // does not find team 10, and the order of the typed list does not change the order of the
    // rows.
    const Case cases[] = {
        {"every agent and team", filters(), {a1r2, a1r3, a3, a4, a2}},
        {"one agent", filters(1), {a1r2, a1r3}},
        {"one team", filters(0, u"20"_s), {a2}},
        {"teams with blanks", filters(0, u" 20 \n\n10 "_s), {a1r2, a1r3, a3, a4, a2}},
        {"team code not stored that way", filters(0, u"010"_s), {}},
        {"final day before the midnight movement", filters(0, u"20"_s, QDate(2024, 3, 30)),
         {{u"20"_s, 2, 2.5, 2, 8, 600, -300, -7.5, 1}}},
        {"one day", filters(0, {}, QDate(2024, 3, 10), QDate(2024, 3, 10)), {{u"10"_s, 1, 2.0, 1, 10, 1700, 1000, 20, 1}}},
        {"other company", filters(0, {}, ven111test::periodEnd(), ven111test::periodStart(), 2),
         {{u"10"_s, 1, 2.0, 1, 3, 300, 300, 6, 1}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // An empty list of rows stands for a refusal: open() throws instead of giving an empty
        // report.
        if (c.rows.empty()) {
            EXPECT_THROW(queries.open(c.filters), ven111::InvalidFilter);
            continue;
        }
        queries.open(c.filters);
        std::vector<ReportRow> rows = reportRows(queries.Q_Relatorio());
        // Rows of one team, agent and table may come in either rate order.
        std::vector<ReportRow> expected = c.rows;
        auto byTeamAgentTable = [](const ReportRow &x, const ReportRow &y) { return x.key() < y.key(); };
        // Sorts only inside each run of neighbouring rows with the same team, agent and table, in
        // both lists. Sorting the whole lists would hide a wrong order of teams or agents. If the
        // query gives 3 % before 2 % for agent 1, just those two change places.
        for (auto *list : {&rows, &expected}) {
            for (auto it = list->begin(); it != list->end();) {
                auto end = std::find_if(it, list->end(), [&](const ReportRow &r) {
                    return r.team != it->team || r.agent != it->agent || r.table != it->table; });
                std::sort(it, end, byTeamAgentTable);
                it = end;
            }
        }
        EXPECT_EQ(rows, expected);
    }
}

TEST_P(Ven111Queries, NoRowsIsRefusedWithTheWindowsMessage)
{
    try {
        // The helper takes the end first, so this is 01/01/2023 to 31/01/2023: a valid period,
        // refused only because it has no movements.
        queries.open(filters(0, {}, QDate(2023, 1, 31), QDate(2023, 1, 1)));
        FAIL() << "no rows accepted";
    } catch (const ven111::InvalidFilter &refused) {
        EXPECT_EQ(refused.message(), ven111::messages::noData());
    }
}

TEST_P(Ven111Queries, TeamSwitchOffIgnoresAStaleKeyList)
{
    queries.open(filters());
    // Opening without teams leaves no codes stored under this key, so the one inserted next is the
    // only one there.
    EXPECT_EQ(hdb->column(u"select count(*) from norda.clausula_in where chave = 10"_s), QStringList{u"0"_s});
    InserirClausulaIn(CommissionQueries::teamListKey, u"20"_s);   // left by someone else
    db::Query &rows = queries.Q_Relatorio();
    // Reopened directly, so that no code of queries.open() runs between the insert and the read.
    rows.close();
    rows.open();
    // If the stored list were used, only team 20's single row would be left. All five rows come
    // back because the parameter checked below is 0.
    EXPECT_EQ(rows.recordCount(), 5);
    EXPECT_EQ(rows.paramByName(u"filtrar_equipe"_s).asInteger(), 0);
}

TEST_P(Ven111Queries, SummaryPerPriceTableByReceivedValue)
{
    queries.open(filters());
    db::Query &summary = queries.QResumo();
    // Every parameter came over from the report rows.
    for (const db::Param &p : queries.Q_Relatorio().params()) {
        // Stops the test when a parameter is absent, because the next line uses the result of
        // findParam.
        ASSERT_TRUE(summary.findParam(p.name())) << p.name().toStdString();
        EXPECT_EQ(summary.findParam(p.name())->value(), p.value()) << p.name().toStdString();
    }
    struct Line { qint64 table; double billed, received, commission; QVariant rate; };
    // Table 1 adds up the report rows, not the orders: billed 1700 + 1700 + 400 = 3800, with order
    // 100 in it once per rate. Received is 1000 + 500 + 400 = 1900 and commission 20 + 15 + 4 =
    // 39, so the rate is 39 / 1900 * 100, about 2.05. It is worked out from the totals and is not
    // an average of the rates.
    const Line expected[] = {
        {1, 3800, 1900, 39, 39.0 / 1900 * 100},
        {2, 600, 500, 12.5, 2.5},
        {3, 0, 0, 0, QVariant()},   // nothing received: no rate instead of a division error
    };
    // Must hold before the loop, which moves on once per expected line without looking for the
    // end.
    ASSERT_EQ(summary.recordCount(), 3);
    summary.first();
    for (const Line &line : expected) {
        EXPECT_EQ(summary.fieldByName(u"NUMERO_TABELA"_s).asInteger(), line.table);
        EXPECT_DOUBLE_EQ(summary.fieldByName(u"VALOR_FATURADO"_s).asFloat(), line.billed);
        EXPECT_DOUBLE_EQ(summary.fieldByName(u"VALOR_RECEBIDO"_s).asFloat(), line.received);
        EXPECT_DOUBLE_EQ(summary.fieldByName(u"VALOR_COMISSAO"_s).asFloat(), line.commission);
        const db::Field &rate = summary.fieldByName(u"ALIQUOTA_COMISSAO"_s);
        EXPECT_EQ(rate.isNull(), line.rate.isNull()) << line.table;
        if (!line.rate.isNull()) {
            // The quotient has no exact binary form and the backends may differ in the last
            // digits, hence the tolerance; a null rate is never read as a number.
            EXPECT_NEAR(rate.asFloat(), line.rate.toDouble(), 1e-9);
        }
        summary.next();
    }
}

TEST_P(Ven111Queries, CompanyListShowsAllowedCompaniesWithSalesParameters)
{
    queries.openCompanies();
    QList<std::pair<qint64, QString>> listed;
    // currentCompany() and currentCompanyText() read the row the list's cursor is on, so moving
    // the cursor is what selects a company.
    for (queries.Q_Empresa().first(); !queries.Q_Empresa().eof(); queries.Q_Empresa().next())
        listed.append({queries.currentCompany(), queries.currentCompanyText()});
    const QList<std::pair<qint64, QString>> expected = {
        {1, u"( 01) Norda Alimentos S.A."_s},
        {101, u"(###) Filial Cento e Um"_s},   // three digits do not fit the format
    };
    EXPECT_EQ(listed, expected);
    // The loop above left the cursor past the last row, so a successful search has to find its row
    // from there and make it current.
    EXPECT_TRUE(queries.locateCompany(101));
    EXPECT_EQ(queries.currentCompany(), 101);
    EXPECT_FALSE(queries.locateCompany(3));   // not allowed: the list stays on its first row
    // A failed search does not keep 101, which was current before it; company 1, the first row, is
    // current again.
    EXPECT_EQ(queries.currentCompany(), 1);
}

// Existing as an agent is not enough. Agent 1 has orders in both companies and is found in both;
// agent 2 has one only in company 1, so company 2 gives no name, just as for the unknown agent 99.
TEST_P(Ven111Queries, AgentCheckNeedsAnOrderOfTheCompany)
{
    struct Case { qint64 agent, company; std::optional<QString> name; };
    const Case cases[] = {
        {1, 1, u"ANTÔNIO CARVALHO"_s},
        {1, 2, u"ANTÔNIO CARVALHO"_s},
        {2, 1, u"BEATRIZ SOUZA"_s},
        {2, 2, std::nullopt},
        {99, 1, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(queries.agentName(c.agent, c.company), c.name) << c.agent << " in " << c.company;
}

TEST_P(Ven111Queries, LookupsListWhatTheUserMaySee)
{
    // Runs a lookup statement by itself and returns one column. The values are sorted as text, so
    // the checks cover which rows are listed and not their order.
    auto column = [](const QString &sql, const QString &name) {
        db::Query q;
        q.setSql(sql);
        q.open();
        QStringList values;
        for (q.first(); !q.eof(); q.next())
            values.append(q.fieldByName(name).asString());
        values.sort();
        return values;
    };
    EXPECT_EQ(column(CommissionQueries::teamLookupSql(), u"Código"_s), (QStringList{u"10"_s, u"20"_s}));
    EXPECT_EQ(column(CommissionQueries::agentLookupSql(false), u"Código"_s),
              (QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s}));
    // The filtered lookup reads its teams from the stored list, so the list has to be written
    // first. With team 20 stored only its agent 2 remains.
    queries.writeTeamList(u"20"_s);
    EXPECT_EQ(column(CommissionQueries::agentLookupSql(true), u"Nome Fantasia"_s), QStringList{u"Beatriz Souza"_s});
}

// The TEST_P bodies above run only through this instantiation, once per backend.
NORDA_INSTANTIATE_ON_BOTH_BACKENDS(Ven111Queries);

namespace {

// Names, then each row's values as text.
QStringList resultText(db::Query &q)
{
    QStringList names, text;
    for (int i = 0; i < q.fieldCount(); ++i)
        names << q.field(i).fieldName();
    text << names.join(u'|');
    for (q.first(); !q.eof(); q.next()) {
        // A null is written as <null>, so it cannot pass for an empty text when two results are
        // compared.
        QStringList values;
        for (int i = 0; i < q.fieldCount(); ++i)
            values << (q.field(i).isNull() ? u"<null>"_s : q.field(i).asString());
        text << values.join(u'|');
    }
    return text;
}

// Has no shared set-up: the test needs generated orders instead of the hand-worked dataset and
// makes its own database.
class Ven111SummaryOfRows : public ::testing::TestWithParam<testsupport::Backend> {};

} // namespace

// The summary the report computes from its rows is the summary statement's
// result, on generated data with five teams, many agents and price tables.
TEST_P(Ven111SummaryOfRows, IsTheSummaryStatementsResult)
{
    NORDA_SKIP_WITHOUT_SERVER(GetParam());
    testsupport::HostDatabase hdb({.orders = 600, .backend = GetParam()});
    hdb.database();
    const struct {
        qint64 agent;
        QString teams;
        QDate from, to;
    } cases[] = {
        {0, {}, QDate(2025, 12, 1), QDate(2026, 11, 30)},   // the whole year
        {0, {}, QDate(2026, 11, 1), QDate(2026, 11, 30)},   // its last month
        {3, {}, QDate(2025, 12, 1), QDate(2026, 11, 30)},   // one agent
        {0, u"20\n40"_s, QDate(2025, 12, 1), QDate(2026, 11, 30)},   // two teams
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.agent);
        SCOPED_TRACE(c.from.toString(Qt::ISODate).toStdString() + " " + c.teams.toStdString());
        CommissionQueries queries;
        queries.open(Filters{1, c.agent, c.from, c.to, c.teams});
        // Runs the q_resumo statement itself on the same database, as the reference for the
        // summary held by queries.
        db::Query statement;
        statement.setSql(ven111::statementLines(u"q_resumo"_s));
        // The report's own parameter values are copied, so both results cover the same company,
        // period, agent and team switch.
        for (const db::Param &p : queries.Q_Relatorio().params())
            statement.paramByName(p.name()).assign(p);
        statement.open();
        const QStringList expected = resultText(statement);
        // The first entry is the line of column names, so more than 2 means at least two price
        // tables; a shorter result would say little about grouping and order.
        ASSERT_GT(expected.size(), 2);   // several price tables
        EXPECT_EQ(resultText(queries.QResumo()), expected);
        EXPECT_EQ(queries.Q_Relatorio().recNo(), 1);   // the rows stay on their first row
    }
}

NORDA_INSTANTIATE_ON_BOTH_BACKENDS(Ven111SummaryOfRows);
