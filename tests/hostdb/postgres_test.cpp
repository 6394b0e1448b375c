// What only the server backend has: the role on the server, the password
// kept off the server, a connection lost under a statement, results read
// lazily from the server, the session's text conversions, and the Oracle
// error codes of the server's failures.
#include "db/connection.h"
#include "db/database.h"
#include "db/error.h"
#include "db/query.h"
#include "db/session.h"
#include "hostdb/server_connection.h"
#include "nordadb.h"
#include "testsupport/both_backends.h"
#include "testsupport/host_database.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

using testsupport::Backend;
using testsupport::HostDatabase;

namespace {

// The log check searches for exactly this text. The wrong password used below contains it too, so
// one search covers the accepted and the refused attempt.
const QString kDefaultPassword = QStringLiteral("N7LE6WCX8D8C9I1P6T8C8Y6S0C4AG");

// The administrator's view of the server, for what the library never sees:
// the first value of a statement's result, or the server's message.
class Admin {
public:
    // Roles and the list of sessions are shared by the whole server, so the default database is
    // enough to work with them. To see the tables of a test, the name of that test's own database
    // has to be passed.
    explicit Admin(const QString &database = QStringLiteral("postgres"))
        : m_server(testsupport::postgresServer() + QStringLiteral(" user=norda_admin dbname=") + database)
    {
    }
    // A failure comes back as the server's message in place of a value. A comparison with an
    // expected "0" or "1" then fails and prints the reason.
    QString value(const QString &sql) const
    {
        try {
            return m_server.value(sql);
        } catch (const std::runtime_error &e) {
            return QString::fromUtf8(e.what());
        }
    }

private:
    // A connection of its own beside the library's, so it can look at the library's session or end
    // it from outside.
    hostdb::ServerConnection m_server;
};

// Returns the message of a db::Error, or an empty text if the action succeeds, so callers can test
// for success and failure with the same comparison. Other exceptions pass through.
QString errorOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const db::Error &e) {
        return e.message();
    }
    return {};
}

class Postgres : public testing::Test {
protected:
    // A skip in SetUp also keeps the test body from running. It applies to the whole fixture, so
    // the tests below that loop over both backends do not run their SQLite half without a server
    // either.
    void SetUp() override
    {
        NORDA_SKIP_WITHOUT_SERVER(testsupport::Backend::Postgres);
    }
};

// Sends the role statement once with the right and once with a wrong password, then looks for the
// password in the two places where the server would show it: the list of sessions and the log.
TEST_F(Postgres, RolePasswordNeverReachesTheServer)
{
    HostDatabase hdb({.demoData = false, .user = QStringLiteral("LOGADO"), .backend = Backend::Postgres});
    Admin admin;
    // Even a server that logs every statement of this login never sees it.
    admin.value(QStringLiteral("ALTER ROLE logado SET log_statement = 'all'"));
    // Opened only after the ALTER ROLE, because PostgreSQL applies a role's settings when a
    // session starts. A connection opened earlier would go on without the logging.
    db::Connection &c = hdb.openConnection(QStringLiteral("LOGADO"));
    c.execute(QStringLiteral("SET ROLE NORDA_USER IDENTIFIED BY ") + kDefaultPassword);
    // The wrong password must be refused with Oracle's code. The first nine characters of the
    // message are the code, "ORA-" and five digits.
    EXPECT_EQ(errorOf([&] { c.execute(QStringLiteral("SET ROLE NORDA_USER IDENTIFIED BY ERRADA") + kDefaultPassword); })
                  .left(9),
              u"ORA-01979");
    // A statement that does reach the server. The log check below looks for it as proof that this
    // login is being logged.
    c.execute(QStringLiteral("BEGIN NORDA.SET_NLS_PARAMETERS; END;"));
    // After arg the pattern reads '%password%'. The administrator's own session is excluded
    // because this very query contains the password and would count itself. For the same reason
    // the log check below holds only while the administrator's statements are not logged.
    EXPECT_EQ(admin.value(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE query LIKE '%%1%' AND pid <> pg_backend_pid()")
                              .arg(kDefaultPassword)),
              u"0");
    // Takes the value of the first pair in the connection string: "host=/tmp/pg port=5432" gives
    // "/tmp/pg". This relies on the directory coming first and on the log lying in it.
    const QString dir = testsupport::postgresServer().section(u' ', 0, 0).section(u'=', 1);
    QFile log(dir + QStringLiteral("/server.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray logged = log.readAll();
    // Without this check the next one would also pass on a log that records no statements. Lower
    // case is used because the spelling in the log need not be that of the call above.
    EXPECT_TRUE(logged.toLower().contains("norda.set_nls_parameters")) << "the login's statements are not logged";
    EXPECT_FALSE(logged.contains(kDefaultPassword.toUtf8()));
}

// Covers two kinds of stranger: a login that exists on the server but was not granted the role,
// and a name the server does not know.
TEST_F(Postgres, LoginWithoutTheRoleIsRefused)
{
    HostDatabase hdb({.demoData = false, .backend = Backend::Postgres});
    Admin admin;
    // May log in but is a member of nothing, so only the missing grant can be the reason for the
    // refusal below.
    admin.value(QStringLiteral("CREATE ROLE intruso LOGIN"));
    // Goes to the session directly, as hdb would open the connection for its own logins. The name
    // in capitals has to find the role created in small letters.
    db::Connection *c = db::Session::defaultSession().openConnection(QStringLiteral("postgresql"), hdb.path(),
                                                                     QStringLiteral("INTRUSO"));
    // The password is the right one here, which shows that it does not replace the grant.
    EXPECT_EQ(errorOf([&] { c->execute(QStringLiteral("SET ROLE NORDA_USER IDENTIFIED BY ") + kDefaultPassword); }),
              u"ORA-01924: role 'NORDA_USER' not granted or does not exist");
    // After the refused SET ROLE the login has no rights on the tables, so the delete must fail
    // for lack of privileges.
    EXPECT_EQ(errorOf([&] { c->execute(QStringLiteral("DELETE NORDA_FIS.EMPRESA WHERE CODIGO_EMPRESA = 1")); }).left(9),
              u"ORA-01031");
    // Opened without hdb's help and therefore closed by hand, before hdb goes out of scope.
    db::Session::defaultSession().closeConnection(c);
    // An unknown login already fails while connecting, so there is no connection to close
    // afterwards.
    EXPECT_EQ(errorOf([&] {
                  db::Session::defaultSession().openConnection(QStringLiteral("postgresql"), hdb.path(),
                                                               QStringLiteral("NINGUEM"));
              }),
              u"ORA-01017: invalid username/password; logon denied");
}

// The host hands a connection string to the C interface without naming the driver.
TEST_F(Postgres, CInterfaceChoosesTheBackendByTheConnectString)
{
    HostDatabase hdb({.demoData = false, .backend = Backend::Postgres});
    // The null first argument leaves the driver open, so only the text of the connect string can
    // decide. The temporary byte array lives until the end of this statement, long enough for the
    // call but not for keeping the pointer.
    nordadb_handle *h = nordadb_open(nullptr, hdb.path().toUtf8().constData(), "DEMO");
    ASSERT_NE(h, nullptr) << nordadb_last_error(nullptr);
    // The cast relies on the handle being a pointer to the library's connection object.
    EXPECT_EQ(reinterpret_cast<db::Connection *>(h)->driver(), u"postgresql");
    EXPECT_EQ(nordadb_exec(h, "INSERT INTO norda.norda_session (name, c_value) VALUES ('*BDE*USER NAME', 'DEMO')"), 0)
        << nordadb_last_error(h);
    // A failing statement returns -1 and leaves its message with the handle, where the next line
    // reads it.
    EXPECT_EQ(nordadb_exec(h, "select 1 from"), -1);
    EXPECT_TRUE(QString::fromUtf8(nordadb_last_error(h)).startsWith(u"ORA-00900")) << nordadb_last_error(h);
    nordadb_close(h);
    // The added letter changes the database name at the end of the string to one that does not
    // exist. With no handle to ask, the message is read by passing null.
    EXPECT_EQ(nordadb_open(nullptr, (hdb.path() + QStringLiteral("x")).toUtf8().constData(), "DEMO"), nullptr);
    EXPECT_TRUE(QString::fromUtf8(nordadb_last_error(nullptr)).startsWith(u"ORA-12154")) << nordadb_last_error(nullptr);
}

// The server goes away under a report (here: its session is ended): the
// statement fails with ORA-03113, later ones with ORA-03114, nothing crashes.
TEST_F(Postgres, LostConnectionGivesEndOfFileOnCommunicationChannel)
{
    // The same 300 orders give more than 500 movements in the test of large results, so joining
    // the table with itself yields over 250,000 rows.
    HostDatabase hdb({.orders = 300, .backend = Backend::Postgres});
    db::Database &database = hdb.database();
    db::Query rows;   // more rows than the network buffers hold: the server is still sending
    rows.setSql(QStringLiteral("select a.historico, b.historico from norda_fin.conta_corrente_agente a,"
                               " norda_fin.conta_corrente_agente b"));
    rows.open();
    // If all rows were already in memory, last() would succeed without the server and the lost
    // connection would go unnoticed.
    ASSERT_FALSE(rows.allFetched());
    Admin admin;
    // The database name is what follows the last "=" in the path. The result "1" shows that the
    // login had exactly one session there, so no second one is left that the statements below
    // could use.
    EXPECT_EQ(admin.value(QStringLiteral("SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity"
                                         " WHERE usename = 'demo' AND datname = '%1'")
                              .arg(hdb.path().section(u'=', -1))),
              u"1");
    // Going to the last row has to fetch the remaining ones, which is where the ended session
    // shows.
    const QString lost = errorOf([&] { rows.last(); });
    EXPECT_TRUE(lost.startsWith(u"ORA-03113: end-of-file on communication channel")) << "[" << lost.toStdString() << "]";
    db::Query next;
    next.setSql(QStringLiteral("select count(*) from norda_fis.empresa"));
    // From here on the connection is known to be gone, so the message is a different one from that
    // of the statement under which it was lost.
    EXPECT_EQ(errorOf([&] { next.open(); }), u"ORA-03114: not connected to ORACLE");
    // The loss shows in the errors of statements, not in this flag, which stays true until the
    // database is closed.
    EXPECT_TRUE(database.connected());
}

TEST_F(Postgres, LargeResultsAreReadAsFarAsNeeded)
{
    HostDatabase hdb({.orders = 300, .backend = Backend::Postgres});
    hdb.database();
    db::Query rows;
    rows.setSql(QStringLiteral("select sequencial_conta_corrente from norda_fin.conta_corrente_agente order by 1"));
    rows.open();
    // Opening fetches a first portion of 100 rows and no more.
    EXPECT_EQ(rows.fetchedRowCount(), 100);
    EXPECT_FALSE(rows.allFetched());
    // Another statement on the connection meanwhile: the open result keeps its rows.
    db::Query other;
    // Runs while the first result is still partly unread, so the two must not disturb each other
    // on their shared connection.
    other.setSql(QStringLiteral("select count(*) total from norda_fin.conta_corrente_agente"));
    other.open();
    const int total = int(other.fieldByName(QStringLiteral("TOTAL")).asInteger());
    // Makes sure there are several portions of 100 left to fetch, without which the checks below
    // would prove little.
    EXPECT_GT(total, 500);
    // The count must cover the whole result and not just the 100 rows fetched on opening.
    EXPECT_EQ(rows.recordCount(), total);
    rows.last();
    // The generated keys run from 1 without gaps, so in key order the last one equals the number
    // of rows. This shows that no row was lost on the way.
    EXPECT_EQ(rows.field(0).asInteger(), total);
}

// A report run again and again in one session is planned each time for the
// company and period it asks for, never by the server's one plan for any
// values (which it would otherwise settle on from the sixth run).
TEST_F(Postgres, RepeatedStatementIsPlannedForItsValues)
{
    HostDatabase hdb({.orders = 300, .backend = Backend::Postgres});
    hdb.database();
    db::Query report;
    report.setSql(QStringLiteral("select count(*) n from norda_fin.conta_corrente_agente c"
                                 " where c.codigo_empresa = :empresa and c.data >= :desde"));
    // Eight runs go past the sixth, and the company alternates between 1 and 2, so the values
    // really change. The query object stays the same, which keeps it one prepared statement on the
    // server.
    for (int run = 0; run < 8; ++run) {
        report.close();
        report.paramByName(QStringLiteral("empresa")).setAsInteger(1 + run % 2);
        report.paramByName(QStringLiteral("desde")).setAsDate(QDate(2025, 1, 1));
        report.open();
    }
    // The view lists only the statements of its own session, so it has to be read over the
    // library's connection. The second condition leaves out this query, whose text contains the
    // same pattern. A single "0/8" means one prepared statement, never planned generically and
    // planned for its values eight times.
    EXPECT_EQ(hdb.column(QStringLiteral("select generic_plans || '/' || custom_plans from pg_prepared_statements"
                                        " where statement like '%codigo_empresa = $1%'"
                                        " and statement not like '%pg_prepared%'")),
              QStringList{QStringLiteral("0/8")});
}

TEST_F(Postgres, KeyListTextsFollowTheSessionFormats)
{
    HostDatabase hdb({.demoData = false, .backend = Backend::Postgres});
    hdb.database();
    struct Case {
        // The third member is either the value read back or the nine characters of an error code.
        const char *column, *text, *stored;
    };
    // The session writes numbers with a comma for decimals and a point for thousands, so
    // "1.234,56" is stored as 1234.56. "1O" ends in a letter, and 31/02/2026 has the right form
    // but is no day of the calendar.
    const Case cases[] = {
        {"NUMERO", "10", "10"},          {"NUMERO", "2,5", "2.5"},        {"NUMERO", "1.234,56", "1234.56"},
        {"NUMERO", "  -7 ", "-7"},       {"NUMERO", "1O", "ORA-01722"},   {"DATA", "31/12/2025", "31/12/2025"},
        {"DATA", "01/02/2026 13:45:10", "01/02/2026 13:45:10"},           {"DATA", "31/02/2026", "ORA-01861"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // The value is read back without a condition, so a row left from the previous round would
        // join the result, as in "10,2.5".
        hdb.execute(QStringLiteral("DELETE NORDA.CLAUSULA_IN WHERE CHAVE = 1"));
        db::Query q;
        // Only the column name is put into the text, since a parameter cannot stand for a name.
        // The value stays a parameter.
        q.setSql(QStringLiteral("INSERT INTO NORDA.CLAUSULA_IN (CHAVE, %1) VALUES (:CHAVE, :DADOS)")
                     .arg(QString::fromLatin1(c.column)));
        q.paramByName(QStringLiteral("CHAVE")).setAsInteger(1);
        // Bound as text even for number and date columns, because the conversion by the session's
        // formats is what is being tested.
        q.paramByName(QStringLiteral("DADOS")).setAsString(QString::fromLatin1(c.text));
        const QString error = errorOf([&] { q.execSql(); });
        // A successful insert gives the stored value and a refused one its error code, so one
        // comparison serves both.
        const QString stored = error.isEmpty() ? hdb.column(QStringLiteral("select %1 from norda.clausula_in")
                                                                .arg(QString::fromLatin1(c.column)))
                                                     .join(u',')
                                               : error.left(9);
        EXPECT_EQ(stored, QString::fromLatin1(c.stored));
    }
}

// The server's failures carry the codes the error dialog knows, as on SQLite.
TEST_F(Postgres, ServerErrorsCarryOracleCodesAsOnSqlite)
{
    // The second text is the beginning of the expected message. Some entries give the full
    // wording, the others only the code and leave the rest open.
    const char *statements[][2] = {
        {"select 1 / 0 x from dual", "ORA-01476: divisor is equal to zero"},
        {"select to_number('12x') x from dual", "ORA-01722: invalid number"},
        {"select * from norda.nao_existe", "ORA-00942: table or view does not exist"},
        {"select nao_existe from norda_fis.empresa", "ORA-00904: \"NAO_EXISTE\": invalid identifier"},
        {"insert into norda_fis.empresa (codigo_empresa, razao_social) values (1, 'Outra')", "ORA-00001"},
        {"insert into norda_fis.empresa (codigo_empresa) values (77)", "ORA-01400"},
        {"insert into norda_ven.parametros (codigo_empresa) values (77)", "ORA-02291"},
        {"delete norda_fis.empresa where codigo_empresa = 1", "ORA-02292"},
    };
    for (const Backend backend : {Backend::Sqlite, Backend::Postgres}) {
        // The generated orders are needed for the last statement: company 1 can only be refused
        // for deletion if other rows refer to it.
        HostDatabase hdb({.orders = 20, .backend = backend});
        hdb.database();
        // All statements share one connection, so each one after the first also shows that the
        // failure before it left the session usable.
        for (const auto &[sql, expected] : statements) {
            SCOPED_TRACE(std::string(testsupport::backendName(backend)) + ": " + sql);
            db::Query q;
            q.setSql(QString::fromUtf8(sql));
            // A query has to be opened and a change executed. The choice goes by the first word,
            // so queries in the list must start with a small "select".
            const QString error = errorOf([&] { QString::fromUtf8(sql).startsWith(u"select") ? q.open() : q.execSql(); });
            EXPECT_TRUE(error.startsWith(QString::fromUtf8(expected))) << error.toStdString();
        }
    }
}

// A movement belongs to its order's company (the report's statements read
// only the company's movements): no change may part them, on either backend.
TEST_F(Postgres, MovementKeepsItsOrdersCompany)
{
    for (const Backend backend : {Backend::Sqlite, Backend::Postgres}) {
        HostDatabase hdb({.orders = 20, .backend = backend});
        hdb.database();
        // Reads the first value of a column. value(0) gives an empty text for an empty list, where
        // an index would be out of range.
        auto first = [&](const QString &sql) { return hdb.column(sql).value(0); };
        const QString movement = first(QStringLiteral("select min(sequencial_conta_corrente) from norda_fin.conta_corrente_agente"));
        const QString order = first(
            QStringLiteral("select sequencial_pedido from norda_fin.conta_corrente_agente where sequencial_conta_corrente = ") + movement);
        const QString own = first(QStringLiteral("select codigo_empresa from norda_ven.pedido where sequencial_pedido = ") + order);
        const QString other = first(QStringLiteral("select min(codigo_empresa) from norda_fis.empresa where codigo_empresa <> ") + own);
        // With a single company there would be nothing to move the movement to, and the changes
        // below would not test the rule.
        ASSERT_FALSE(other.isEmpty());
        // %1 is the company and %2 the movement to copy. Adding 1000000 keeps the new key clear of
        // the generated ones. The copy is tried twice with the same key, which works because the
        // first attempt is refused and leaves no row.
        const QString copy = QStringLiteral(
            "insert into norda_fin.conta_corrente_agente (sequencial_conta_corrente, codigo_empresa, codigo_representante,"
            " sequencial_pedido, sequencial_especie_comissao, sequencial_titulo_liberacao, data, valor_base,"
            " aliquota_comissao, valor, historico) select sequencial_conta_corrente + 1000000, %1, codigo_representante,"
            " sequencial_pedido, sequencial_especie_comissao, sequencial_titulo_liberacao, data, valor_base,"
            " aliquota_comissao, valor, historico from norda_fin.conta_corrente_agente where sequencial_conta_corrente = %2");
        // The code tells which side was changed: ORA-02291 if the movement would point to an order
        // its company does not have, ORA-02292 if the order would leave its movements behind. The
        // last two entries keep the order's own company and must pass, so the rule does not block
        // ordinary changes.
        const struct {
            QString sql;
            const char *error;   // start of the expected error; empty: allowed
        } changes[] = {
            {copy.arg(other, movement), "ORA-02291"},
            {QStringLiteral("update norda_fin.conta_corrente_agente set codigo_empresa = %1 where sequencial_conta_corrente = %2")
                 .arg(other, movement), "ORA-02291"},
            {QStringLiteral("update norda_ven.pedido set codigo_empresa = %1 where sequencial_pedido = %2").arg(other, order),
             "ORA-02292"},
            {copy.arg(own, movement), ""},
            {QStringLiteral("update norda_ven.pedido set codigo_empresa = %1 where sequencial_pedido = %2").arg(own, order), ""},
        };
        for (const auto &c : changes) {
            SCOPED_TRACE(std::string(testsupport::backendName(backend)) + ": " + c.sql.toStdString());
            db::Query q;
            q.setSql(c.sql);
            // left(9) of an empty text is still empty, so an allowed change matches the "" in its
            // entry.
            EXPECT_EQ(errorOf([&] { q.execSql(); }).left(9), QString::fromLatin1(c.error));
        }
        // Asks the tables themselves at the end: no movement may have ended up under another
        // company than its order, whatever the codes said.
        EXPECT_EQ(first(QStringLiteral("select count(*) from norda_fin.conta_corrente_agente c, norda_ven.pedido p"
                                       " where p.sequencial_pedido = c.sequencial_pedido and p.codigo_empresa <> c.codigo_empresa")),
                  u"0");
    }
}

} // namespace

// The billed orders are a table kept by triggers (the report reads a
// company's share of them): after every kind of change to an order, its
// commission lines or its titles, the table holds exactly what its
// definition computes from them, on both backends (on SQLite also after the
// generator's load, which computes the table once).
static void expectBilledOrdersFollowEveryChange(Backend backend)
{
    SCOPED_TRACE(testsupport::backendName(backend));
    HostDatabase hdb({.orders = 300, .backend = backend});
    const bool server = backend == Backend::Postgres;
    // Connects to the test's own database on the server, where the tables are. In the SQLite run
    // nothing is asked of it.
    const Admin admin(server ? hdb.path().section(u'=', -1) : QStringLiteral("postgres"));
    // The backend's own SQL as the owner: the first value of a query, nothing
    // for a change that succeeds, else the error.
    auto value = [&](QString sql) -> QString {
        if (server)
            return admin.value(sql);
        // On SQLite the schema is part of the table name, so norda_ven.pedido becomes
        // norda_ven__pedido. The text is taken by value because it is rewritten here.
        static const QRegularExpression schemaName(QStringLiteral("\\b(norda\\w*)\\.(\\w+)"));
        sql.replace(schemaName, QStringLiteral("\\1__\\2"));
        try {
            // The test respects case, so queries have to begin with SELECT in capitals. Everything
            // else is executed as a change.
            if (sql.startsWith(u"SELECT"))
                return hdb.scalar(sql).toString();
            hdb.executeAsOwner(sql);
        } catch (const std::exception &e) {
            return QString::fromUtf8(e.what());
        }
        return {};
    };
    // Compares in both directions, since a row missing from the table and a row too many show up
    // on opposite sides. EXCEPT ALL also counts repeated rows; SQLite has only the plain EXCEPT,
    // which compares distinct rows.
    const QString differences = server
        ? QStringLiteral("SELECT count(*) FROM ((TABLE norda_ven.pedido_faturado EXCEPT ALL TABLE norda_ven.pedido_faturado_calculo)"
                         " UNION ALL (TABLE norda_ven.pedido_faturado_calculo EXCEPT ALL TABLE norda_ven.pedido_faturado)) d")
        : QStringLiteral("SELECT (SELECT count(*) FROM (SELECT * FROM norda_ven.pedido_faturado"
                         " EXCEPT SELECT * FROM norda_ven.pedido_faturado_calculo))"
                         " + (SELECT count(*) FROM (SELECT * FROM norda_ven.pedido_faturado_calculo"
                         " EXCEPT SELECT * FROM norda_ven.pedido_faturado))");
    const QString rows = QStringLiteral("SELECT count(*) FROM norda_ven.pedido_faturado WHERE sequencial_pedido = %1");
    // The starting point has to agree already, otherwise a later difference could not be blamed on
    // a change.
    ASSERT_EQ(value(differences), u"0");
    // Two empty tables would agree as well, so there must be a good number of rows to compare.
    ASSERT_GT(value(QStringLiteral("SELECT count(*) FROM norda_ven.pedido_faturado")).toInt(), 300);

    struct Change {
        const char *sql;
        int rowsOfOrder;   // order 900001: commission rates x titles once billed
    };
    // Each change builds on those before it, so the order is fixed. Once billed, the rates 3 and 5
    // with two titles give 2 x 2 = 4 rows; setting the second rate to 3 leaves 1 x 2 = 2; moving a
    // title to order 1 leaves 1. Clearing the billing date gives 0, and setting it again brings
    // the 1 back.
    const Change changes[] = {
        {"INSERT INTO norda_ven.pedido (sequencial_pedido, codigo_empresa, codigo_representante, id_equipe_venda,"
         " sequencial_tabela_preco, data_pedido) SELECT 900001, codigo_empresa, codigo_representante,"
         " id_equipe_venda, sequencial_tabela_preco, data_pedido FROM norda_ven.pedido WHERE sequencial_pedido = 1", 0},
        {"INSERT INTO norda_ven.pedido_item (sequencial_pedido, item, quantidade, peso, valor_unitario, valor_total,"
         " aliquota_comissao) VALUES (900001, 1, 10, 120, 30, 3600, 3), (900001, 2, 5, 50, 20, 1000, 5)", 0},
        {"INSERT INTO norda_fin.titulo_receber (sequencial_titulo_receber, codigo_empresa, sequencial_pedido, parcela,"
         " data_emissao, data_vencimento, valor) VALUES (900001, 1, 900001, 1, '2026-11-02', '2026-11-30', 3000),"
         " (900002, 1, 900001, 2, '2026-11-02', '2026-12-28', 1600)", 0},
        {"UPDATE norda_ven.pedido SET data_faturamento = '2026-11-02' WHERE sequencial_pedido = 900001", 4},
        {"UPDATE norda_fin.titulo_receber SET valor_pago = valor, data_pagamento = '2026-11-29'"
         " WHERE sequencial_titulo_receber = 900001", 4},
        {"UPDATE norda_ven.pedido_item SET aliquota_comissao = 3 WHERE sequencial_pedido = 900001 AND item = 2", 2},
        {"UPDATE norda_ven.pedido_item SET quantidade = 7, peso = 70, valor_total = 1400"
         " WHERE sequencial_pedido = 900001 AND item = 2", 2},
        {"UPDATE norda_fin.titulo_receber SET sequencial_pedido = 1 WHERE sequencial_titulo_receber = 900002", 1},
        {"UPDATE norda_ven.pedido SET codigo_empresa = 2, codigo_representante = (SELECT max(codigo_representante)"
         " FROM norda_fin.representante) WHERE sequencial_pedido = 900001", 1},
        {"UPDATE norda_fin.titulo_receber SET valor_pago = 0, data_pagamento = NULL WHERE codigo_empresa = 1", 1},
        {"UPDATE norda_ven.pedido SET data_faturamento = NULL WHERE sequencial_pedido IN (2, 3, 900001)", 0},
        {"UPDATE norda_ven.pedido SET data_faturamento = '2026-11-03' WHERE sequencial_pedido = 900001", 1},
        {"UPDATE norda_fin.titulo_receber SET sequencial_titulo_receber = 900003 WHERE sequencial_titulo_receber = 900001",
         1},
        {"DELETE FROM norda_fin.titulo_receber WHERE sequencial_titulo_receber IN (900002, 900003)", 0},
        {"DELETE FROM norda_ven.pedido_item WHERE sequencial_pedido = 900001", 0},
        {"DELETE FROM norda_ven.pedido WHERE sequencial_pedido = 900001", 0},
    };
    for (const Change &change : changes) {
        SCOPED_TRACE(change.sql);
        // An empty text means success. The loop stops at a failed change, because the counts of
        // the later ones would no longer hold.
        ASSERT_EQ(value(QString::fromUtf8(change.sql)), QString());
        // Covers the whole table, so effects on other orders are caught too, such as order 1
        // receiving the moved title.
        EXPECT_EQ(value(differences), u"0");
        // A fixed number besides the comparison, because the table and its definition could also
        // agree on a wrong result.
        EXPECT_EQ(value(rows.arg(900001)), QString::number(change.rowsOfOrder));
    }
}

TEST_F(Postgres, BilledOrdersTableFollowsEveryChangeOfItsBaseTables)
{
    // A failed ASSERT in the helper returns from the helper only, so the server run still follows.
    expectBilledOrdersFollowEveryChange(Backend::Sqlite);
    expectBilledOrdersFollowEveryChange(Backend::Postgres);
}
