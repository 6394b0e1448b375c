// Every statement that the library sends to the host database, run through
// the database layer on a small dataset whose results are worked out by hand
// (example_rows.cpp).
#include "db/error.h"
#include "db/query.h"
#include "example_rows.h"
#include "statement_case.h"
#include "testsupport/both_backends.h"
#include "testsupport/host_database.h"

#include <QDate>
#include <algorithm>
#include <gtest/gtest.h>

using testsupport::HostDatabase;

namespace {

// Joined to the SET ROLE text of the enable_role case as a bare word, with no quotes around it.
const QString kRolePassword = QStringLiteral("N7LE6WCX8D8C9I1P6T8C8Y6S0C4AG");   // the built-in default

// Decodes from UTF-8, which accented names such as "Razão Social" need in order to compare equal
// to what the database returns. The result converts to QVariant, so it can stand directly in a
// parameter or in a cell of an expected row.
QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// A QVariant without type or value. In an expected row it marks a cell for which the query yields
// NULL, as in no_current_company, where a row does come back but its single cell is empty.
QVariant null()
{
    return QVariant();
}

// Two rows match '*BDE*%'. The lower-case '*bde*' row shows that LIKE must respect case on both
// backends: the delete has to leave it behind together with OUTRO. The n_value numbers run against
// the insertion order, so read_session_rows passes only if its ORDER BY works (USER NAME with 1
// before LANGUAGE with 2).
const QString kArrangeSession = QStringLiteral(
    "INSERT INTO norda.norda_session (name, c_value, n_value) VALUES"
    " ('*BDE*LANGUAGE', '3', 2), ('*BDE*USER NAME', 'ANA', 1), ('OUTRO', 'x', 0), ('*bde*MINUSCULO', 'z', 3)");
// Three rows belong to company 1 and one, key 14, to company 2, which must stay untouched when
// company 1 is recorded or cleared. The 300 characters of key 12 exceed the 250 that the listing
// keeps in DESCRICAO, while DESCRICAO_ERRO stays whole. Keys 11 and 13 share a date, and the
// listing expects 13 (Baixa) before 11 (Nota), so neither key order nor insertion order settles
// the tie.
const QString kArrangePending = QStringLiteral(
    "INSERT INTO norda_fis.inconsistencia_pendente (codigo_empresa, data, chave, especie, documento, descricao_erro)"
    " VALUES (1, '2026-04-02 00:00:00', 11, 'Nota', 'NF 1', 'Erro B'),"
    " (1, '2026-04-01 00:00:00', 12, 'Titulo', 'T 9', rpad('x', 300, 'x')),"
    " (1, '2026-04-02 00:00:00', 13, 'Baixa', 'B 3', 'Erro C'),"
    " (2, '2026-04-01 00:00:00', 14, 'Nota', 'NF 2', 'Outra empresa')");
// The current company is state of the session: cases that need one list this among their
// preparations, and no_current_company leaves it out to get NULL.
const QString kCompany1 = QStringLiteral("BEGIN NORDA.PKG_NORDA.SET_EMPRESA(1); END;");
// Works on the current company, so it has to come after kArrangePending and kCompany1 in a case's
// preparations. With those two before it, keys 11, 12 and 13 are recorded and 14 is not.
const QString kGrava = QStringLiteral("BEGIN NORDA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia; END;");
// Begins with a line break and AND because it is appended to the agent lookup, which therefore has
// to end inside its WHERE clause. It reads the key list under key 10, so a case using it must
// insert its teams there: with team '7' only agent 3 remains.
const QString kTeamClause = QStringLiteral(
    "\n   AND EV.CODIGO_EQUIPE_VENDA in (select c.caracter from norda.clausula_in c where c.chave = 10) ");

// The period is always April 2026, both ends given as dates. Agent 0 stands for all agents, while
// 2 leaves only kRowAgent2. With teamFilter 1 only teams listed in clausula_in under key 10 count;
// with 0 the list is ignored even if it has rows, which report_rows_unfiltered_ignore_key_list
// checks.
std::vector<std::pair<QString, QVariant>> reportParams(double company, double agent, int teamFilter)
{
    return {{QStringLiteral("codigo_empresa"), company},
            {QStringLiteral("codigo_representante"), agent},
            {QStringLiteral("data_inicial"), QDate(2026, 4, 1)},
            {QStringLiteral("data_final"), QDate(2026, 4, 30)},
            {QStringLiteral("filtrar_equipe"), teamFilter}};
}

// Rows of the report query for the example, worked out by hand.
const std::vector<QVariant> kRowAgent1Rate2 = {s("10"), s("10"), s("Equipe Dez"), 1, s("1 Um"), 2.0, 11, 1,
                                               10.0, 100.0, 690.0, 5.0, 50.0, 400.0, 8.0, 2};
// The commission is the received value times the rate: 250 at 3 % gives 7.5 here, and 400 at 2 %
// gives 8 in the row above. Both rows end in 2 because the agent has two rates. The summary case
// adds them up for price table 1: billed 690 + 690 = 1380, received 400 + 250 = 650, commission
// 15.5. A change to one of these figures has to be carried over there.
const std::vector<QVariant> kRowAgent1Rate3 = {s("10"), s("10"), s("Equipe Dez"), 1, s("1 Um"), 3.0, 11, 1,
                                               5.0, 50.0, 690.0, 2.5, 25.0, 250.0, 7.5, 2};
// The only row for price table 2, so the summary repeats its totals: 2000 received at 2 % gives a
// commission of 40. The trailing 1 says that a single rate applies.
const std::vector<QVariant> kRowAgent2 = {s("10"), s("10"), s("Equipe Dez"), 2, s("2 Dois"), 2.0, 12, 2,
                                          20.0, 200.0, 2100.0, 20.0, 200.0, 2000.0, 40.0, 1};

// Cases leave their trailing fields at the defaults.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
std::vector<StatementCase> cases()
{
    // Resolved to its SQL here because several cases join it with further text, and a name with
    // "@" inside a longer statement would no longer be a name. The test passes each case's text
    // through statementText again, so plain SQL has to come out of that call unchanged.
    const QString agentLookup = statementText(QStringLiteral("@ven111:pesquisa_agente"));
    // The fields are given by position: name, statement, parameters, preparing statements, column
    // names, rows, execute, anyOrder, effect and error. Execute is true for statements without a
    // result set. The effect is a query with the values it must give afterwards, joined by commas.
    // Empty column names are not checked, but empty rows are: a query case without rows expects
    // none, as in company_name_unknown.
    return {
        // Session handover
        {"read_session_rows", QStringLiteral("select * from norda.norda_session where name like '*BDE*%' order by n_value"),
         {}, {kArrangeSession}, {}, {{s("*BDE*USER NAME"), s("ANA"), 1.0, null()}, {s("*BDE*LANGUAGE"), s("3"), 2.0, null()}}},
        {"delete_session_rows", QStringLiteral("delete norda.norda_session where name like '*BDE*%'"), {},
         {kArrangeSession}, {}, {}, true, false,
         {QStringLiteral("select name from norda.norda_session order by name"), s("*bde*MINUSCULO,OUTRO")}},
        // Connect-time statements
        {"enable_role", QStringLiteral("SET ROLE NORDA_USER IDENTIFIED BY ") + kRolePassword, {}, {}, {}, {}, true},
        {"session_formats", QStringLiteral("BEGIN NORDA.SET_NLS_PARAMETERS; END;"), {}, {}, {}, {}, true},
        {"set_company", QStringLiteral("BEGIN NORDA.PKG_NORDA.SET_EMPRESA(:empresa); END;"),
         {{QStringLiteral("empresa"), 101.0}}, {}, {}, {}, true, false,
         {QStringLiteral("select NORDA.PKG_NORDA.Get_Empresa from dual"), s("101")}},
        // Database helpers
        {"current_company", QStringLiteral("select NORDA.PKG_NORDA.Get_Empresa EMPRESA from dual"), {}, {kCompany1},
         {QStringLiteral("EMPRESA")}, {{1}}},
        {"no_current_company", QStringLiteral("select NORDA.PKG_NORDA.Get_Empresa EMPRESA from dual"), {}, {}, {},
         {{null()}}},
        {"company_name", QStringLiteral("select RAZAO_SOCIAL NOME from NORDA_FIS.EMPRESA WHERE Codigo_Empresa=:empresa"),
         {{QStringLiteral("empresa"), 2.0}}, {}, {QStringLiteral("NOME")}, {{s("Frigorífico ação Ltda")}}},
        {"company_name_unknown", QStringLiteral("select RAZAO_SOCIAL NOME from NORDA_FIS.EMPRESA WHERE Codigo_Empresa=:empresa"),
         {{QStringLiteral("empresa"), 99.0}}, {}, {}, {}},
        {"company_logo", QStringLiteral("SELECT LOGOTIPO FROM NORDA_FIS.EMPRESA\n WHERE CODIGO_EMPRESA = NORDA.PKG_NORDA.GET_EMPRESA"),
         {}, {kCompany1}, {QStringLiteral("LOGOTIPO")}, {{example::logo()}}},
        {"company_without_logo", QStringLiteral("SELECT LOGOTIPO FROM NORDA_FIS.EMPRESA\n WHERE CODIGO_EMPRESA = NORDA.PKG_NORDA.GET_EMPRESA"),
         {}, {QStringLiteral("BEGIN NORDA.PKG_NORDA.SET_EMPRESA(2); END;")}, {}, {{null()}}},
        {"clear_key_list", QStringLiteral("DELETE NORDA.CLAUSULA_IN WHERE CHAVE = :Chave"), {{QStringLiteral("Chave"), 10}},
         {QStringLiteral("INSERT INTO norda.clausula_in (chave, caracter) VALUES (10, 'a'), (10, 'b'), (11, 'c')")},
         {}, {}, true, false, {QStringLiteral("select caracter from norda.clausula_in order by caracter"), s("c")}},
        {"key_list_number", QStringLiteral("INSERT INTO NORDA.CLAUSULA_IN ( CHAVE , \nNUMERO ) \nVALUES ( :CHAVE , :DADOS )"),
         {{QStringLiteral("CHAVE"), 5}, {QStringLiteral("DADOS"), s("2,5")}}, {}, {}, {}, true, false,
         {QStringLiteral("select numero from norda.clausula_in where chave = 5"), s("2.5")}},
        {"key_list_date", QStringLiteral("INSERT INTO NORDA.CLAUSULA_IN ( CHAVE , \nDATA )\nVALUES ( :CHAVE , :DADOS )"),
         {{QStringLiteral("CHAVE"), 5}, {QStringLiteral("DADOS"), s("15/01/2026")}}, {}, {}, {}, true, false,
         {QStringLiteral("select data from norda.clausula_in where chave = 5"), s("15/01/2026")}},
        {"key_list_text", QStringLiteral("INSERT INTO NORDA.CLAUSULA_IN ( CHAVE , \nCARACTER ) \nVALUES ( :CHAVE , :DADOS )"),
         {{QStringLiteral("CHAVE"), 10}, {QStringLiteral("DADOS"), s("010")}}, {}, {}, {}, true, false,
         {QStringLiteral("select caracter from norda.clausula_in where chave = 10"), s("010")}},
        {"key_list_bad_number", QStringLiteral("INSERT INTO NORDA.CLAUSULA_IN ( CHAVE , \nNUMERO ) \nVALUES ( :CHAVE , :DADOS )"),
         {{QStringLiteral("CHAVE"), 5}, {QStringLiteral("DADOS"), s("dez")}}, {}, {}, {}, true, false, {},
         s("ORA-01722")},
        // Error dialog and inconsistency listing
        {"readable_error", QStringLiteral("select norda.pkg_erro.mensagem_erro(:1) mensagem from dual"),
         {{QStringLiteral("1"), s("ORA-20001: Pedido já faturado\nORA-06512: at line 1")}}, {},
         {QStringLiteral("MENSAGEM")}, {{s("Pedido já faturado")}}},
        {"record_inconsistencies", QStringLiteral("BEGIN  NORDA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;"),
         {}, {kArrangePending, kCompany1}, {}, {}, true, false,
         {QStringLiteral("select chave from norda_fis.inconsistencia_contabilizacao order by chave"), s("11,12,13")}},
        {"list_inconsistencies", QStringLiteral("@inconsistencias"), {}, {kArrangePending, kCompany1, kGrava},
         {QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("DATA"), QStringLiteral("CHAVE"), QStringLiteral("ESPECIE"),
          QStringLiteral("DOCUMENTO"), QStringLiteral("DESCRICAO_ERRO"), QStringLiteral("DESCRICAO")},
         {{1, QDateTime(QDate(2026, 4, 1), QTime(0, 0)), 12, s("Titulo"), s("T 9"), QString(300, u'x'), QString(250, u'x')},
          {1, QDateTime(QDate(2026, 4, 2), QTime(0, 0)), 13, s("Baixa"), s("B 3"), s("Erro C"), s("Erro C")},
          {1, QDateTime(QDate(2026, 4, 2), QTime(0, 0)), 11, s("Nota"), s("NF 1"), s("Erro B"), s("Erro B")}}},
        {"clear_inconsistencies",
         QStringLiteral("BEGIN  NORDA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;  DELETE NORDA_FIS.INCONSISTENCIA_CONTABILIZACAO;END;"),
         {}, {kArrangePending, kCompany1, kGrava}, {}, {}, true, false,
         {QStringLiteral("select 'w' || count(*) from norda_fis.inconsistencia_contabilizacao"
                         " union all select 'p' || chave from norda_fis.inconsistencia_pendente order by 1"),
          s("p14,w0")}},
        // Lookup dialogs: the wrapped statement, a search and a sort
        {"lookup_sorted", QStringLiteral("SELECT * FROM (\n") + agentLookup +
                              QStringLiteral("\n)\n/* Clausula WHERE */\n/* Clausula ORDER BY */\nORDER BY \"Nome Fantasia\""),
         {}, {}, {s("Código"), s("Nome Fantasia"), s("Razão Social")},
         {{3, s("Ana"), s("Ana Representações Ltda")}, {2, s("Dois"), s("Representante Dois Ltda")},
          {1, s("Um"), s("Representante Um Ltda")}}},
        {"lookup_search", QStringLiteral("SELECT * FROM (\n") + agentLookup +
                              QStringLiteral("\n)\n/* Clausula WHERE */\nWHERE Upper(\"Razão Social\") LIKE '%REPRESENTA%'"
                                             "\n/* Clausula ORDER BY */\nORDER BY \"Código\""),
         {}, {}, {}, {{1, s("Um"), s("Representante Um Ltda")}, {2, s("Dois"), s("Representante Dois Ltda")},
                      {3, s("Ana"), s("Ana Representações Ltda")}}},
        {"lookup_exact_case", QStringLiteral("SELECT * FROM (\n") + agentLookup +
                                  QStringLiteral("\n)\n/* Clausula WHERE */\nWHERE \"Nome Fantasia\" LIKE '%a%'\n/* Clausula ORDER BY */"),
         {}, {}, {}, {{3, s("Ana"), s("Ana Representações Ltda")}}},
        {"lookup_word_parameter",
         QStringLiteral("select r.codigo_representante, r.nome_fantasia from norda_fin.representante r"
                        " where upper(r.nome_fantasia) like :WordSearch order by \"NOME_FANTASIA\" DESC /* ORDER DESC */"),
         {{QStringLiteral("WordSearch"), s("%")}}, {}, {QStringLiteral("CODIGO_REPRESENTANTE"), QStringLiteral("NOME_FANTASIA")},
         {{1, s("Um")}, {2, s("Dois")}, {3, s("Ana")}}},
        // VEN111 filter window
        {"team_lookup", QStringLiteral("@ven111:pesquisa_equipe"), {}, {}, {s("Código"), s("Descricao")},
         {{s("7"), s("Equipe Sete")}, {s("10"), s("Equipe Dez")}}},
        {"agent_lookup", agentLookup, {}, {}, {}, {{1, s("Um"), s("Representante Um Ltda")},
                                                  {2, s("Dois"), s("Representante Dois Ltda")},
                                                  {3, s("Ana"), s("Ana Representações Ltda")}}, false, true},
        {"agent_lookup_of_teams", agentLookup + kTeamClause, {},
         {QStringLiteral("INSERT INTO norda.clausula_in (chave, caracter) VALUES (10, '7')")}, {},
         {{3, s("Ana"), s("Ana Representações Ltda")}}},
        {"agent_check", QStringLiteral("@ven111:verifica_agente"),
         {{QStringLiteral("codigo_representante"), 2.0}, {QStringLiteral("codigo_empresa"), 1.0}}, {},
         {s("Agente"), s("Descrição"), s("Romaneio"), s("Pedido")}, {{2, s("Representante Dois Ltda"), 200, 2000}}},
        {"agent_check_other_company", QStringLiteral("@ven111:verifica_agente"),
         {{QStringLiteral("codigo_representante"), 3.0}, {QStringLiteral("codigo_empresa"), 1.0}}, {}, {}, {}},
        // VEN111 report statements
        {"company_list", QStringLiteral("@ven111:q_empresa"), {}, {},
         {QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("UF"), QStringLiteral("CIDADE"),
          QStringLiteral("NOME_EMPRESA"), QStringLiteral("FILTRO_DIGITACAO_PEDIDO")},
         {{1, s("( 01) Norda Alimentos S.A."), s("SP"), s("São Paulo - SP"), s("Norda Alimentos S.A."), 1},
          {101, s("(###) Carnes Três Dígitos Ltda"), s("MG"), s("Uberaba - MG"), s("Carnes Três Dígitos Ltda"), 1}}},
        {"report_rows", QStringLiteral("@ven111:q_relatorio"), reportParams(1, 0, 0), {},
         {QStringLiteral("CODIGO_EQUIPE_VENDA"), QStringLiteral("ID_EQUIPE_VENDA"), QStringLiteral("EQUIPE"),
          QStringLiteral("CODIGO_REPRESENTANTE"), QStringLiteral("AGENTE"), QStringLiteral("ALIQUOTA_COMISSAO"),
          QStringLiteral("SEQUENCIAL_TABELA_PRECO"), QStringLiteral("NUMERO_TABELA"), QStringLiteral("QUANTIDADE_FATURADO"),
          QStringLiteral("PESO_FATURADO"), QStringLiteral("VALOR_FATURADO"), QStringLiteral("QUANTIDADE_RECEBIDO"),
          QStringLiteral("PESO_RECEBIDO"), QStringLiteral("VALOR_RECEBIDO"), QStringLiteral("VALOR_COMISSAO"),
          QStringLiteral("QUANTIDADE_ALIQUOTAS")},
         {kRowAgent1Rate2, kRowAgent1Rate3, kRowAgent2}, false, true},
        {"report_rows_of_agent", QStringLiteral("@ven111:q_relatorio"), reportParams(1, 2, 0), {}, {}, {kRowAgent2}},
        {"report_rows_of_listed_team", QStringLiteral("@ven111:q_relatorio"), reportParams(1, 0, 1),
         {QStringLiteral("INSERT INTO norda.clausula_in (chave, caracter) VALUES (10, '10')")}, {},
         {kRowAgent1Rate2, kRowAgent1Rate3, kRowAgent2}, false, true},
        {"report_rows_of_other_team", QStringLiteral("@ven111:q_relatorio"), reportParams(1, 0, 1),
         {QStringLiteral("INSERT INTO norda.clausula_in (chave, caracter) VALUES (10, '20'), (11, '10')")}, {}, {}},
        {"report_rows_unfiltered_ignore_key_list", QStringLiteral("@ven111:q_relatorio"), reportParams(1, 0, 0),
         {QStringLiteral("INSERT INTO norda.clausula_in (chave, caracter) VALUES (10, '20')")}, {},
         {kRowAgent1Rate2, kRowAgent1Rate3, kRowAgent2}, false, true},
        {"report_rows_nothing_received", QStringLiteral("@ven111:q_relatorio"), reportParams(101, 0, 0), {}, {},
         {{s("10"), s("10"), s("Equipe Dez"), 1, s("1 Um"), 2.0, 11, 1, 3.0, 30.0, 0.0, 3.0, 30.0, 0.0, 0.0, 1}}},
        {"summary", QStringLiteral("@ven111:q_resumo"), reportParams(1, 0, 0), {},
         {QStringLiteral("NUMERO_TABELA"), QStringLiteral("QUANTIDADE_FATURADO"), QStringLiteral("PESO_FATURADO"),
          QStringLiteral("VALOR_FATURADO"), QStringLiteral("QUANTIDADE_RECEBIDO"), QStringLiteral("PESO_RECEBIDO"),
          QStringLiteral("VALOR_RECEBIDO"), QStringLiteral("VALOR_COMISSAO"), QStringLiteral("ALIQUOTA_COMISSAO")},
         {{2, 20.0, 200.0, 2100.0, 20.0, 200.0, 2000.0, 40.0, 2.0},
          {1, 15.0, 150.0, 1380.0, 7.5, 75.0, 650.0, 15.5, 15.5 / 650.0 * 100.0}}},
        // Nothing received for a price table: an empty rate instead of a division by zero.
        {"summary_nothing_received", QStringLiteral("@ven111:q_resumo"), reportParams(101, 0, 0), {}, {},
         {{1, 3.0, 30.0, 0.0, 3.0, 30.0, 0.0, 0.0, QVariant()}}},
    };
}
#pragma GCC diagnostic pop

using testsupport::Backend;

// Every case runs on both backends with the same expectations.
class HostStatements : public testing::TestWithParam<std::tuple<StatementCase, Backend>> {};

// Prepares a fresh database, runs the case's statement through db::Query and then takes one of
// three ways: an expected error ends the test, a statement without result is just executed, and a
// query has its column names and rows compared. The effect query runs last, for both kinds that
// succeed.
TEST_P(HostStatements, RunsOnTheHostDatabase)
{
    const auto &[c, backend] = GetParam();
    // Stands before the host database is created, since a case for an unavailable server must not
    // try to reach it.
    NORDA_SKIP_WITHOUT_SERVER(backend);
    // The generated demo data stays out, because the expected rows are worked out from the example
    // rows alone and any other order would change the sums.
    HostDatabase hdb({.demoData = false, .user = QStringLiteral("ANA"), .backend = backend});
    example::fill(hdb);
    // Called for its effect only: the query below names no database and works on the one opened
    // here.
    hdb.database();
    // The order within the list matters, as kGrava needs the rows and the company set before it.
    // These statements must also act on the session that the query uses: current_company sets
    // company 1 here and expects to read 1 through the query.
    for (const QString &sql : c.arrange)
        hdb.execute(sql);

    db::Query q;
    q.setSql(statementText(c.sql));
    bindCaseParams(q, c.params);
    // An error case ends inside this block, so its rows and effect are not looked at.
    if (!c.error.isEmpty()) {
        try {
            c.execute ? q.execSql() : q.open();
            // Reached only if the statement succeeded. FAIL returns from the test, and an
            // exception of another type than db::Error is not caught here and fails the test as
            // well.
            FAIL() << "no error, expected " << c.error.toStdString();
        } catch (const db::Error &e) {
            // Only a part of the message has to match: for key_list_bad_number the code ORA-01722
            // is enough, whatever text follows it.
            EXPECT_TRUE(e.message().contains(c.error)) << e.message().toStdString();
        }
        return;
    }
    if (c.execute) {
        q.execSql();
    } else {  // a result set
        q.open();
        // The names are compared with their order and their case. A quoted alias such as "Nome
        // Fantasia" keeps its spelling, while an unquoted one comes back in capitals:
        // readable_error writes mensagem and expects MENSAGEM.
        if (!c.columns.isEmpty()) {
            QStringList names;
            for (int i = 0; i < q.fieldCount(); ++i)
                names << q.field(i).fieldName();
            EXPECT_EQ(names, c.columns);
        }
        // Both sides are turned into lists of texts, one list per row, which gives them a common
        // form to compare and to sort.
        std::vector<QStringList> actual, expected;
        // rowText is given the first expected row to go by, or nullptr if no rows are expected,
        // since front() on an empty vector is undefined.
        for (q.first(); !q.eof(); q.next())
            actual.push_back(rowText(q, c.rows.empty() ? nullptr : &c.rows.front()));
        for (const auto &row : c.rows)
            expected.push_back(expectedText(row));
        // Sorting both sides drops the order but not the number of rows, so a missing or doubled
        // row still fails. Cases without this flag check the order too: team_lookup wants team 7
        // before team 10, which sorting the codes as text would reverse.
        if (c.anyOrder) {
            std::sort(actual.begin(), actual.end());
            std::sort(expected.begin(), expected.end());
        }
        EXPECT_EQ(actual, expected);
    }
    // Shows what an executed statement left behind, for instance "11,12,13" as the recorded keys.
    // An effect query that gives several rows needs an ORDER BY, because the joined text depends
    // on their order.
    if (!c.effect.first.isEmpty()) {
        EXPECT_EQ(hdb.column(c.effect.first).join(u','), c.effect.second.toString());
    }
}

// Combine pairs each case with both backends, so a new entry in cases() is tested twice without
// further work.
INSTANTIATE_TEST_SUITE_P(AllStatements, HostStatements,
                         testing::Combine(testing::ValuesIn(cases()), testing::Values(Backend::Sqlite, Backend::Postgres)),
                         [](const testing::TestParamInfo<HostStatements::ParamType> &info) {
                             // GoogleTest wants test names that are unique and made of letters,
                             // digits and underscores, so the name of a case must keep to that.
                             // The backend's name at the end tells the two runs apart.
                             return std::string(std::get<0>(info.param).name) + '_'
                                    + testsupport::backendName(std::get<1>(info.param));
                         });

// Kept apart from the table of cases because the expected value is the current time, which no
// fixed row can hold.
class HostStatementsServerDate : public testing::TestWithParam<Backend> {};

// Reads the local clock before and after the query and requires the server's date to lie between
// the two readings.
TEST_P(HostStatementsServerDate, IsTheClockInWholeSecondsAsDateTime)
{
    NORDA_SKIP_WITHOUT_SERVER(GetParam());
    // No example rows are filled in, as the statement reads nothing but DUAL.
    HostDatabase hdb({.demoData = false, .backend = GetParam()});
    hdb.database();
    db::Query q;
    // The quoted alias has to come back as "Data" and not in capitals.
    q.setSql(QStringLiteral("SELECT SYSDATE \"Data\" FROM DUAL"));
    // The second of margin is needed because the result has no fraction: a query at 10:00:05.7
    // yields 10:00:05, which lies before a reading taken at 10:00:05.6. With the margin the lower
    // bound is 10:00:04.6.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    q.open();
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);
    // Stops the test here if the column is not the expected one, since the checks below would then
    // say nothing about the date.
    ASSERT_EQ(q.field(0).fieldName(), QStringLiteral("Data"));
    // The type matters besides the value: a plain date type would lose the time of day.
    EXPECT_EQ(q.field(0).dataType(), db::FieldType::DateTime);
    const QDateTime now = q.field(0).asDateTime();
    EXPECT_TRUE(now >= before && now <= after) << now.toString(Qt::ISODate).toStdString();
    // The range check alone would let a fraction pass, so whole seconds are checked separately.
    EXPECT_EQ(now.time().msec(), 0);
}

// A parameterised suite has no tests to run until it is instantiated with its values.
NORDA_INSTANTIATE_ON_BOTH_BACKENDS(HostStatementsServerDate);

} // namespace
