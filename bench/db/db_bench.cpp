// Cost of running Oracle statements through the layer: translation (cold and
// cached), SQLite preparation, and a query's open cold and with its prepared
// statement reused; then the first rows and all rows of a 100,000-row lookup.
// Run by hand: build/bench/db_bench [movements]
#include "db/connection.h"
#include "db/database.h"
#include "db/query.h"
#include "db/server.h"
#include "db/session.h"
#include "oracle_translator.h"
#include "translation_cache.h"
#include "ven111/statements.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstdio>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace {

// The host's routines, reduced to what the statements call.
class BenchServer : public db::ServerExtension {
public:
    // Registers scalar SQL functions on the connection's own SQLite handle, since SQLite keeps
    // functions per connection. The double underscores stand where the Oracle names have dots.
    // Each function returns 1, which is also the number of the one company that createSchema()
    // inserts.
    void onConnect(db::Connection &c) override
    {
        sqlite3 *h = c.sqliteHandle();
        auto constant = [](sqlite3_context *ctx, int, sqlite3_value **) { sqlite3_result_int(ctx, 1); };
        sqlite3_create_function(h, "norda__pkg_norda__get_empresa", 0, SQLITE_UTF8, nullptr, constant, nullptr, nullptr);
        sqlite3_create_function(h, "norda__pkg_norda__set_empresa", 1, SQLITE_UTF8, nullptr, constant, nullptr, nullptr);
        sqlite3_create_function(h, "norda__permissao_empresa", 1, SQLITE_UTF8, nullptr, constant, nullptr, nullptr);
    }
    // Does nothing, so this extension refuses no role password.
    void checkRolePassword(db::Connection &, const QString &, const QString &) override {}
    QStringList schemas() const override { return {u"norda"_s, u"norda_fin"_s, u"norda_ven"_s, u"norda_fis"_s}; }
};

// One row of the printed table. returnsRows decides whether main opens the statement and fetches
// its rows or just executes it.
struct Statement {
    const char *kind;
    QString sql;
    bool returnsRows;
};

// The order matters: main takes the wrapped lookup by its index, 7, so a new entry belongs after
// it. Nothing here fills in the %1 in that lookup, so LIKE '%1' matches the descriptions that end
// in 1, which are 10,000 of the 100,000 teams.
QList<Statement> statements()
{
    return {
        {"server clock", u"SELECT SYSDATE \"Data\" FROM DUAL"_s, true},
        {"package function", u"select NORDA.PKG_NORDA.Get_Empresa EMPRESA from dual"_s, true},
        {"company name", u"select RAZAO_SOCIAL NOME from NORDA_FIS.EMPRESA WHERE Codigo_Empresa=:empresa"_s, true},
        {"key list delete", u"DELETE NORDA.CLAUSULA_IN WHERE CHAVE = :Chave"_s, false},
        {"key list insert", u"INSERT INTO NORDA.CLAUSULA_IN ( CHAVE , \nCARACTER ) \nVALUES ( :CHAVE , :DADOS )"_s, false},
        {"PL/SQL block", u"BEGIN NORDA.PKG_NORDA.SET_EMPRESA(:empresa); END;"_s, false},
        {"company list", ven111::statementLines(u"q_empresa"_s).join(u'\n'), true},
        {"lookup (wrapped)", u"SELECT * FROM (\nselect e.codigo_equipe_venda \"Código\", e.descricao \"Descricao\" from norda_ven.equipe_venda e "
                             u"order by to_char(e.codigo_equipe_venda,'FM00000')\n)\n/* Clausula WHERE */\n"
                             u"WHERE Upper(\"Descricao\") LIKE '%1'\n/* Clausula ORDER BY */"_s, true},
        // The report's own statements, as the window runs them.
        {"report rows", ven111::statementLines(u"q_relatorio"_s).join(u'\n'), true},
        {"report summary", ven111::statementLines(u"q_resumo"_s).join(u'\n'), true},
    };
}

// Gives the mean time of one call in microseconds, with the loop's own small cost included.
// iterations must be above 0, since it is the divisor.
template <typename F>
double microsPerCall(int iterations, F &&f)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < iterations; ++i)
        f();
    return double(timer.nsecsElapsed()) / 1000.0 / iterations;
}

// Sets parameters by name, in any letter case, so one function serves all the statements; one
// without parameters passes through untouched. The dates span the whole of 2024, which covers the
// movements that createSchema() writes. Names not listed get the number 1, so the company
// parameter finds company 1.
void bindReportParams(db::Query &q)
{
    for (db::Param &p : q.params()) {
        const QString n = p.name().toLower();
        if (n == u"data_inicial")
            p.setAsDate(QDate(2024, 1, 1));
        else if (n == u"data_final")
            p.setAsDate(QDate(2024, 12, 31));
        else if (n == u"dados")
            p.setAsString(u"12"_s);
        else
            p.setAsFloat(n == u"codigo_representante" || n == u"filtrar_equipe" ? 0 : 1);
    }
}

void createSchema(db::Connection &c, int movements)
{
    // Run in this order: tables first, then the indexes and rows that need them. The indexes name
    // their table in the translated form, with double underscores instead of the dot.
    const QStringList ddl{
        u"create table norda_fis.empresa (codigo_empresa integer primary key, razao_social varchar2(60), uf char(2), cidade varchar2(40), logotipo blob)"_s,
        u"create table norda_ven.parametros (codigo_empresa integer, filtro_digitacao_pedido integer)"_s,
        u"create table norda.clausula_in (chave integer, numero number, data date, caracter varchar2(100))"_s,
        u"create table norda_ven.equipe_venda (codigo_equipe_venda varchar2(10), descricao varchar2(60))"_s,
        u"create table norda_fin.especie_comissao (sequencial_especie_comissao integer primary key, operacao char(1))"_s,
        u"create table norda_ven.tabela_preco (sequencial_tabela_preco integer primary key, numero_tabela integer)"_s,
        u"create table norda_ven.v_pedidos_faturados (sequencial_pedido integer primary key, codigo_empresa integer, "
        u"codigo_equipe_venda varchar2(10), descricao_equipe_venda varchar2(60), codigo_representante integer, "
        u"nome_representante varchar2(60), comissao number, sequencial_tabela_preco integer, sequencial_titulo_receber integer, "
        u"quantidade_faturado number, peso_faturado number, quantidade_recebido number, peso_recebido number)"_s,
        u"create table norda_fin.conta_corrente_agente (sequencial_pedido integer, codigo_empresa integer, codigo_representante integer, "
        u"sequencial_especie_comissao integer, aliquota_comissao number, data date, sequencial_titulo_liberacao integer, "
        u"valor_base number, valor number)"_s,
        u"create index cca_pedido on norda_fin__conta_corrente_agente (sequencial_pedido)"_s,
        u"create index cca_empresa_data on norda_fin__conta_corrente_agente (codigo_empresa, data)"_s,
        u"insert into norda_fis.empresa values (1, 'FRIGORIFICO UM', 'SC', 'Chapecó', null)"_s,
        u"insert into norda_ven.parametros values (1, 0)"_s,
        u"insert into norda_fin.especie_comissao values (1, 'C'), (2, 'D')"_s,
        u"insert into norda_ven.tabela_preco values (1, 10), (2, 20), (3, 30)"_s,
        u"insert into norda_ven.equipe_venda with recursive n(i) as (select 1 union all select i + 1 from n where i < 100000) "
        u"select i, 'EQUIPE ' || i from n"_s,
    };
    for (const QString &s : ddl)
        c.execute(s);
    // About four movements share an order: 100000 movements give 25000 orders. The lower bound of
    // 1 matters because this number is the divisor of % in the second insert.
    const int orders = std::max(1, movements / 4);
    // The recursive query counts from 1 up to and including the limit. The space in "i % 12" is
    // needed: without it, arg() would read %12 as a place marker.
    c.execute(u"insert into norda_ven.v_pedidos_faturados with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
              u"select i, 1, 1 + i % 12, 'EQUIPE ' || (1 + i % 12), 1 + i % 40, 'AGENTE ' || (1 + i % 40), 2 + i % 3, 1 + i % 3, i, "
              u"10, 250.5, 10, 250.5 from n"_s.arg(orders));
    // Movement i goes to order 1 + i % orders. The comparison i % 7 = 0 yields 0 or 1, so each
    // seventh movement gets kind 2. The month is padded by keeping the last two characters: i = 11
    // gives '012', then '12', and the date 2024-12-15.
    c.execute(u"insert into norda_fin.conta_corrente_agente with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
              u"select 1 + i % %2, 1, 1 + (i % %2) % 40, 1 + (i % 7 = 0), 2 + (i % %2) % 3, "
              u"'2024-' || substr('0' || (1 + i % 12), -2) || '-15 00:00:00', 1 + i % %2, 100.25, 2.5 from n"_s
                  .arg(movements).arg(orders));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int movements = argc > 1 ? std::atoi(argv[1]) : 100000;
    QTemporaryDir dir;
    BenchServer server;
    // Set before the first connection opens, so that onConnect() can add the functions that the
    // statements call. The pointer refers to a local object and is cleared again at the end of
    // main.
    db::setServerExtension(&server);
    const QString file = dir.filePath(u"bench.db"_s);
    db::Session &session = db::Session::defaultSession();
    db::Connection *setup = session.openConnection(u"sqlite"_s, file, u"bench"_s, db::Session::OpenMode::Create);
    QElapsedTimer timer;
    timer.start();
    createSchema(*setup, movements);
    std::printf("data: %d movements, 100000 sales teams, built in %.2f s\n\n", movements, timer.elapsed() / 1000.0);
    // The file is closed and opened again through Database, so the timings run on a connection
    // that has not prepared any statement yet.
    session.closeConnection(setup);

    db::Database database(u"Data_Base"_s);
    database.setParams({u"SERVER NAME="_s + file, u"USER NAME=bench"_s});
    database.open();
    // Used to time SQLite's own preparation without the layer around it.
    sqlite3 *raw = database.handle()->sqliteHandle();

    std::printf("%-18s %12s %12s %12s %12s %12s\n", "statement", "translate", "cached", "prepare", "run cold", "run reused");
    std::printf("%-18s %12s %12s %12s %12s %12s\n", "", "us", "us", "us", "ms", "ms");
    for (const Statement &s : statements()) {
        const double translate = microsPerCall(200, [&] { db::sql::translate(s.sql); });
        // Called once before the timed loop, so that the first translation is not counted in the
        // "cached" column.
        const auto translation = db::sql::cachedTranslation(s.sql);
        const double cached = microsPerCall(20000, [&] { db::sql::cachedTranslation(s.sql); });
        // Kept in a variable because the lambda below uses its bytes. Only the first statement of
        // a translation is timed for preparation.
        const QByteArray text = translation->statements.front().toUtf8();
        // Each pass finalizes what it prepared, so the next one compiles the text afresh.
        const double prepare = microsPerCall(200, [&] {
            sqlite3_stmt *st = nullptr;
            sqlite3_prepare_v2(raw, text.constData(), int(text.size()), &st, nullptr);
            sqlite3_finalize(st);
        });
        db::Query q;
        q.setSql(s.sql);
        // Must follow setSql(), since the parameters are those of the query's statement.
        bindReportParams(q);
        // recordCount() makes the run fetch all rows; open() alone may stop after the first ones,
        // as the lookup at the end shows.
        auto run = [&] {
            if (s.returnsRows) {
                q.open();
                q.recordCount();
            } else {
                q.execSql();
            }
        };
        QElapsedTimer t;
        t.start();
        run();   // first run on this connection: prepares
        const double cold = t.nsecsElapsed() / 1e6;
        // Fast statements are repeated 200 times for a steady mean, slow ones 3 times: a first run
        // of 40 ms adds about 120 ms, not 8 seconds.
        const int reps = cold < 5 ? 200 : 3;
        // From microseconds to milliseconds, the unit of the "run cold" column.
        const double reused = microsPerCall(reps, run) / 1000.0;
        std::printf("%-18s %12.1f %12.2f %12.1f %12.3f %12.3f\n", s.kind, translate, cached, prepare, cold, reused);
    }

    // A lookup over 100,000 rows: how soon the first rows are there, and all of them.
    const QString unfiltered = statements()[7].sql.replace(u"WHERE Upper(\"Descricao\") LIKE '%1'"_s, QString());
    // The variants are made by replacing exact text. If the lookup's wording changes in
    // statements(), replace() finds nothing and the variants silently become the same query.
    const QString byColumn = QString(unfiltered).replace(u"to_char(e.codigo_equipe_venda,'FM00000')"_s, u"e.codigo_equipe_venda"_s);
    const QString unsorted = QString(unfiltered).replace(u"order by to_char(e.codigo_equipe_venda,'FM00000')"_s, QString());
    for (const QString &sql : {unfiltered, byColumn, unsorted}) {
        db::Query lookup;
        lookup.setSql(sql);
        timer.restart();
        lookup.open();
        const double firstRows = timer.nsecsElapsed() / 1e6;
        // Read before recordCount(), which fetches the rest and would raise this number to the
        // full count.
        const int fetched = lookup.fetchedRowCount();
        // Restarted so that the second time covers only the rows still missing after open().
        timer.restart();
        const int all = lookup.recordCount();
        std::printf("\nlookup of %d rows, %s: first %d rows after %.1f ms; recordCount() %.1f ms more", all,
                    sql.contains(u"to_char"_s) ? "sorted by to_char" : (sql.contains(u"order by"_s) ? "sorted by column" : "unsorted"), fetched, firstRows, timer.nsecsElapsed() / 1e6);
    }
    std::printf("\n");
    // Cleared while the server object still exists, so no pointer to it remains after main
    // returns.
    db::setServerExtension(nullptr);
    return 0;
}
