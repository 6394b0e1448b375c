// Reports from a streaming hot standby and under a read-only login: every
// statement of the library runs there with the primary's results, and one
// that would write is refused with Oracle's error for a read-only database.
// The primary and its standby are private to this test (CTest fixture
// "postgres_replica", scripts/pg_cluster.sh on Unix sockets).
#include "data/clausula_in.h"
#include "data/database_routines.h"
#include "data/session_parameters.h"
#include "db/database.h"
#include "db/error.h"
#include "db/query.h"
#include "db/session.h"
#include "hostdb/postgres.h"
#include "hostdb/server_connection.h"
#include "ven111/commission_queries.h"

#include <QDate>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QString kDatabase = u"norda_replica"_s;

// "host=DIR port=5432 user=norda_admin" of a cluster the fixture started.
QString clusterOf(const char *variable)
{
    QFile file(qEnvironmentVariable(variable));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
}

QString withoutUser(QString connection)
{
    return connection.remove(u" user=norda_admin"_s) + u" dbname="_s + kDatabase;
}

// Where a report may run, and as whom.
struct Target {
    const char *name;
    QString connection;   // libpq keywords without a user
    QString user;
};

class Standby : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_primary = clusterOf("NORDA_TEST_PRIMARY");
        s_standby = clusterOf("NORDA_TEST_STANDBY");
        if (s_primary.isEmpty() || s_standby.isEmpty())
            return;
        {
            hostdb::ServerConnection admin(s_primary + u" dbname=postgres"_s);
            admin.exec(u"DROP DATABASE IF EXISTS %1 WITH (FORCE)"_s.arg(kDatabase));
            admin.exec(u"CREATE DATABASE %1"_s.arg(kDatabase));
        }
        const QString owner = s_primary + u" dbname="_s + kDatabase;
        hostdb::createPostgresDatabase(owner, hostdb::DemoOptions{300, 7, QDate(2026, 11, 30)});
        // LEITOR sees what DEMO sees, on a login whose every transaction is
        // read-only and which holds no right beyond NORDA_USER's.
        hostdb::ServerConnection db(owner);
        db.exec(u"DO $$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'demo')"
                " THEN CREATE ROLE demo LOGIN IN ROLE norda_user; END IF; END $$;"
                " CREATE ROLE leitor LOGIN IN ROLE norda_user;"
                " ALTER ROLE leitor SET default_transaction_read_only = on;"
                " INSERT INTO norda.usuario (username, nome, todas_empresas)"
                "   SELECT 'LEITOR', nome, todas_empresas FROM norda.usuario WHERE username = 'DEMO';"
                " INSERT INTO norda.usuario_empresa (username, codigo_empresa)"
                "   SELECT 'LEITOR', codigo_empresa FROM norda.usuario_empresa WHERE username = 'DEMO';"
                " INSERT INTO norda_ven.equipe_venda_usuario (id_equipe_venda, username, visualiza_pedido_equipe)"
                "   SELECT id_equipe_venda, 'LEITOR', visualiza_pedido_equipe FROM norda_ven.equipe_venda_usuario"
                "    WHERE username = 'DEMO';"
                " INSERT INTO norda_rh.funcionario (matricula, id_entidade, nome, username)"
                "   SELECT (SELECT max(matricula) + 1 FROM norda_rh.funcionario), id_entidade, 'Leitor', 'LEITOR'"
                "     FROM norda_rh.funcionario WHERE username = 'DEMO';"
                " INSERT INTO norda_fis.inconsistencia_pendente (codigo_empresa, data, chave, especie, documento,"
                "   descricao_erro) VALUES (1, '2026-11-02', 77, 'Nota', 'NF 77', 'Conta ausente')"_s);
        // The standby has replayed everything once it has replayed this.
        const QString written = db.value(u"SELECT pg_current_wal_lsn()::text"_s);
        hostdb::ServerConnection standby(s_standby + u" dbname=postgres"_s);
        const QDeadlineTimer deadline(60000);
        while (standby.value(u"SELECT pg_last_wal_replay_lsn() >= '%1'::pg_lsn"_s.arg(written)) != u"t"_s) {
            ASSERT_FALSE(deadline.hasExpired()) << "the standby did not replay the demo data";
            QThread::msleep(100);
        }
    }

    void SetUp() override
    {
        if (s_primary.isEmpty() || s_standby.isEmpty())
            GTEST_SKIP() << "no primary and standby in this run (run the test through ctest)";
    }

    static std::vector<Target> targets()
    {
        return {{"primary", withoutUser(s_primary), u"DEMO"_s},
                {"standby", withoutUser(s_standby), u"DEMO"_s},
                {"read-only login", withoutUser(s_primary), u"LEITOR"_s}};
    }

    static QString s_primary;
    static QString s_standby;
};

QString Standby::s_primary;
QString Standby::s_standby;

// The library's connection "Data_Base" on a target, for one test step.
class Session {
public:
    explicit Session(const Target &target)
        : m_connection(db::Session::defaultSession().openConnection(u"postgresql"_s, target.connection, target.user))
    {
        m_alias.adoptHandle(m_connection);
    }
    ~Session()
    {
        m_alias.detachHandle();
        db::Session::defaultSession().closeConnection(m_connection);
    }

    // Every row of a statement, fields as text joined by "|".
    QStringList rows(const QString &sql, const QString &text = {})
    {
        db::Query q;
        q.setSql(sql);
        if (!text.isNull())
            q.paramByName(u"texto"_s).setAsString(text);
        q.open();
        QStringList out;
        for (q.first(); !q.eof(); q.next()) {
            QStringList fields;
            for (int i = 0; i < q.fieldCount(); ++i)
                fields << (q.field(i).isNull() ? u"<null>"_s : q.field(i).asString());
            out << fields.join(u'|');
        }
        return out;
    }

    void execute(const QString &sql)
    {
        db::Query q;
        q.setSql(sql);
        q.execSql();
    }

private:
    db::Connection *m_connection;
    db::Database m_alias{u"Data_Base"_s};
};

// What the library's window and routines read from one target, in order.
QStringList libraryResults(const Target &target)
{
    Session session(target);
    QStringList seen;
    // The host's session rows, consumed by the handover.
    session.execute(u"insert into norda.norda_session (name, c_value, n_value) values ('*BDE*LANGUAGE', '3', 2),"
                    " ('*BDE*USER NAME', 'DEMO', 1), ('OUTRO', 'x', 0)"_s);
    seen << LerParametrosSessao() << session.rows(u"select name from norda.norda_session"_s);
    // The database routines.
    session.execute(u"BEGIN NORDA.PKG_NORDA.SET_EMPRESA(1); END;"_s);
    seen << EmpresaPadrao().toString() << NomeDaEmpresa(1) << NomeDaEmpresa(999)
         << QString::number(LogotipoEmpresa().width());
    // Key lists of every kind, rebuilt as the windows do.
    for (int round = 0; round < 2; ++round) {
        LimparClausulaIn(5);
        InserirClausulaIn(5, 2.5);
        InserirClausulaIn(5, QDate(2026, 1, 15));
        InserirClausulaIn(5, u"abc"_s);
    }
    seen << session.rows(u"select chave, numero, data, caracter from norda.clausula_in order by 2, 3, 4"_s);
    // The window's statements: companies, the agent check and lookup, the
    // report and its summary narrowed to two teams (key list 10).
    ven111::CommissionQueries queries;
    queries.openCompanies();
    seen << QString::number(queries.Q_Empresa().recordCount());
    seen << queries.agentName(3, 1).value_or(u"<none>"_s);
    queries.open({.company = 1, .from = QDate(2025, 12, 1), .to = QDate(2026, 11, 30), .teamText = u"10\n30"_s});
    for (db::Query *q : {&queries.Q_Relatorio(), &queries.QResumo()}) {
        seen << QString::number(q->recordCount());
        for (q->first(); !q->eof(); q->next())
            for (int i = 0; i < q->fieldCount(); ++i)
                seen << q->field(i).asString();
    }
    seen << session.rows(ven111::CommissionQueries::agentLookupSql(true));
    // The error dialog's texts and the accounting listing's work table.
    seen << session.rows(u"select norda.pkg_erro.mensagem_erro(:texto) texto from dual"_s,
                         u"ORA-00001: unique constraint (X) violated"_s);
    session.execute(u"BEGIN NORDA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia; END;"_s);
    seen << session.rows(u"select codigo_empresa, data, chave, especie, documento, descricao_erro"
                         " from norda_fis.inconsistencia_contabilizacao"_s);
    session.execute(u"DELETE NORDA_FIS.INCONSISTENCIA_CONTABILIZACAO"_s);
    seen << session.rows(u"select count(*) from norda_fis.inconsistencia_contabilizacao"_s);
    return seen;
}

TEST_F(Standby, LibraryStatementsGiveThePrimarysResults)
{
    const auto all = targets();
    const QStringList expected = libraryResults(all.front());
    ASSERT_TRUE(expected.join(u'\n').contains(u"NF 77|Conta ausente"_s)) << expected.join(u'\n').toStdString();
    ASSERT_TRUE(expected.contains(u"USER NAME=DEMO\nLANGUAGE=3"_s)) << expected.join(u'\n').toStdString();
    for (const Target &target : all) {
        SCOPED_TRACE(target.name);
        EXPECT_EQ(libraryResults(target).join(u'\n').toStdString(), expected.join(u'\n').toStdString());
    }
}

// The batch tool's report, rows and summary, is the same from each target.
TEST_F(Standby, BatchToolWritesThePrimarysReport)
{
    QTemporaryDir dir;
    auto report = [&](const Target &target, const QString &tag) {
        QProcess tool;
        tool.start(qEnvironmentVariable("NORDA_BUILD_DIR") + u"/bin/ven111-report"_s,
                   {u"--db"_s, target.connection, u"--user"_s, target.user, u"--empresa"_s, u"1"_s, u"--de"_s,
                    u"01/12/2025"_s, u"--ate"_s, u"30/11/2026"_s, u"--equipes"_s, u"10,30"_s, u"--csv"_s,
                    dir.filePath(tag + u".csv"_s), u"--resumo-csv"_s, dir.filePath(tag + u"_resumo.csv"_s),
                    u"--pdf"_s, dir.filePath(tag + u".pdf"_s)});
        EXPECT_TRUE(tool.waitForFinished(120000));
        EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
        QByteArray out;
        for (const QString &file : {tag + u".csv"_s, tag + u"_resumo.csv"_s}) {
            QFile f(dir.filePath(file));
            EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
            out += f.readAll();
        }
        return out.toStdString();
    };
    const auto all = targets();
    const std::string expected = report(all.front(), u"primary"_s);
    ASSERT_GT(std::count(expected.begin(), expected.end(), '\n'), 4);
    int n = 0;
    for (const Target &target : all) {
        SCOPED_TRACE(target.name);
        EXPECT_EQ(report(target, u"t%1"_s.arg(n++)), expected);
    }
}

// Removing the recorded inconsistencies is the library's one write to the
// host's tables: refused on the standby and on the read-only login with the
// Oracle error, and the session's work table stays as it was.
TEST_F(Standby, WriteIsRefusedAsOnAReadOnlyDatabase)
{
    const auto all = targets();
    for (const Target &target : {all[1], all[2]}) {
        SCOPED_TRACE(target.name);
        Session session(target);
        session.execute(u"BEGIN NORDA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia; END;"_s);
        try {
            session.execute(u"BEGIN NORDA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia; END;"_s);
            ADD_FAILURE() << "the write was not refused";
        } catch (const db::Error &e) {
            EXPECT_EQ(e.oraCode(), 16000);
            EXPECT_EQ(e.message(), u"ORA-16000: database or pluggable database open for read-only access"_s);
        }
        EXPECT_EQ(session.rows(u"select count(*) from norda_fis.inconsistencia_contabilizacao"_s),
                  session.rows(u"select count(*) from norda_fis.inconsistencia_pendente"_s));
    }
}

// Several hosts with target_session_attrs: the standby when one answers,
// else the primary.
TEST_F(Standby, ConnectionPrefersTheStandbyAndFallsBackToThePrimary)
{
    auto host = [](const QString &cluster) { return cluster.section(u' ', 0, 0).mid(5); };
    QTemporaryDir nothingThere;
    const QString count = u"select count(*) from norda_ven.pedido"_s;
    const QStringList orders = Session({"primary", withoutUser(s_primary), u"DEMO"_s}).rows(count);
    ASSERT_NE(orders, QStringList{u"0"_s});
    const struct {
        QString hosts;
        const char *inRecovery;
    } cases[] = {
        {host(s_primary) + u',' + host(s_standby), "1"},
        {nothingThere.path() + u',' + host(s_primary), "0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.hosts.toStdString());
        Session session({"failover", u"host=%1 port=5432,5432 dbname=%2 target_session_attrs=prefer-standby"_s
                                         .arg(c.hosts, kDatabase), u"DEMO"_s});
        EXPECT_EQ(session.rows(u"select case when pg_is_in_recovery() then 1 else 0 end r from dual"_s),
                  QStringList{QString::fromLatin1(c.inRecovery)});
        EXPECT_EQ(session.rows(count), orders);
    }
}

} // namespace
