// The host's packages and functions: readable error texts, company
// permission, accounting inconsistencies of the current company.
#include "db/connection.h"
#include "db/database.h"
#include "db/query.h"
#include "example_rows.h"
#include "testsupport/host_database.h"

#include <gtest/gtest.h>

using testsupport::HostDatabase;

namespace {

// Asks the host's package through an Oracle-style query and returns its answer. The raw text is
// bound as :1 instead of being put into the statement, so quotes in it, as in role 'NORDA_USER',
// need no escaping. The query names no connection, so a HostDatabase has to be set up before the
// call.
QString readable(const QString &raw)
{
    db::Query q;
    q.setSql(QStringLiteral("select norda.pkg_erro.mensagem_erro(:1) mensagem from dual"));
    q.paramByName(QStringLiteral("1")).setAsString(raw);
    q.open();
    return q.fieldByName(QStringLiteral("mensagem")).asString();
}

TEST(ReadableErrorTexts, RawMessagesMapToTextsAUserCanActOn)
{
    HostDatabase hdb({.demoData = false});
    hdb.database();
    struct Case {
        const char *raw, *begins;
    };
    // Each text is checked only by its beginning, since some carry further detail. Oracle's and
    // SQLite's wording of a duplicate key must give the same text. In the last case the
    // application's own message has to come out without its ORA-20005 prefix.
    const Case cases[] = {
        {"ORA-01476: divisor is equal to zero", "Divisão por zero no cálculo."},
        {"ORA-01722: invalid number", "Número inválido."},
        {"ORA-00942: table or view does not exist", "Tabela ou visão inexistente."},
        {"ORA-03113: end-of-file on communication channel", "A conexão com o banco de dados foi perdida."},
        {"ORA-03114: not connected to ORACLE", "Sem conexão com o banco de dados."},
        {"ORA-01979: missing or invalid password for role 'NORDA_USER'", "Senha inválida para o papel"},
        {"ORA-00001: unique constraint (NORDA_VEN.PEDIDO) violated", "Registro duplicado."},
        {"UNIQUE constraint failed: norda_ven__pedido.sequencial_pedido", "Registro duplicado."},
        {"Cannot perform this operation on an open database", "Operação não permitida com a conexão aberta."},
        {"Database handle owned by a different session", "A conexão recebida pertence a outra sessão"},
        {"Field 'VALOR' not found", "Campo não encontrado"},
        {"ORA-20005: Período contábil fechado\nORA-06512: at line 3", "Período contábil fechado"},
    };
    for (const Case &c : cases) {
        const QString text = readable(QString::fromUtf8(c.raw));
        EXPECT_TRUE(text.startsWith(QString::fromUtf8(c.begins))) << c.raw << " -> " << text.toStdString();
        EXPECT_GT(text.size(), 10);
    }
    // Anything else: a default that carries the raw text.
    const QString unknown = readable(QStringLiteral("ORA-04091: table X is mutating"));
    EXPECT_TRUE(unknown.startsWith(QString::fromUtf8("Ocorreu um erro não previsto.")));
    EXPECT_TRUE(unknown.endsWith(QStringLiteral("ORA-04091: table X is mutating")));
    // The mapping is data: a new row changes the answer.
    hdb.connection().execute(QString::fromUtf8(
        "INSERT INTO norda.mensagem_erro (ordem, padrao, texto) VALUES (5, 'ORA-04091', 'Tabela em alteração.')"));
    // The pattern is only the code, yet it matches the longer message, and this time the raw text
    // is gone from the answer. The row counts from the very next call, on the same connection.
    EXPECT_EQ(readable(QStringLiteral("ORA-04091: table X is mutating")), QString::fromUtf8("Tabela em alteração."));
}

TEST(CompanyPermission, FollowsTheUsersCompaniesOrEveryCompany)
{
    HostDatabase hdb;   // demo data: DEMO every company, GERENTE 1 and 2, VENDEDOR 1
    // The inner query sorts by numeric code before the codes are joined, so 10 and 101 come after
    // 9 and the result can be compared as one string.
    const char *sql = "select group_concat(codigo_empresa) from (select codigo_empresa from norda_fis__empresa"
                      " where norda__permissao_empresa(codigo_empresa) = 1 order by 1)";
    struct Case {
        const char *user, *companies;
    };
    // The permission depends on the connection's user, so each name gets a connection of its own
    // and the query is run on that one. ESTRANHO has no company: group_concat over no rows is
    // null, which reads as an empty string.
    for (const Case &c : {Case{"DEMO", "1,2,3,4,5,6,7,8,9,10,101"}, Case{"GERENTE", "1,2"}, Case{"VENDEDOR", "1"},
                          Case{"ESTRANHO", ""}}) {
        db::Connection &conn = hdb.openConnection(QString::fromLatin1(c.user));
        EXPECT_EQ(hdb.scalar(QString::fromLatin1(sql), &conn).toString(), QString::fromLatin1(c.companies)) << c.user;
    }
}

TEST(AccountingInconsistencies, RecordedForTheCurrentCompanyAndClearedOnce)
{
    HostDatabase hdb({.demoData = false});
    example::fill(hdb);
    hdb.database();
    // Keys 1 and 3 belong to company 1 and key 2 to company 2, so the keys left in each list show
    // which company's rows were taken.
    hdb.connection().execute(QStringLiteral(
        "INSERT INTO NORDA_FIS.INCONSISTENCIA_PENDENTE (codigo_empresa, data, chave, especie, documento, descricao_erro)"
        " VALUES (1, SYSDATE, 1, 'Nota', 'NF 1', 'a'), (2, SYSDATE, 2, 'Nota', 'NF 2', 'b'),"
        " (1, SYSDATE, 3, 'Nota', 'NF 3', 'c')"));
    const QString record = QStringLiteral("BEGIN  NORDA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;");
    const QString clear = QStringLiteral(
        "BEGIN  NORDA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;  DELETE NORDA_FIS.INCONSISTENCIA_CONTABILIZACAO;END;");
    const QString work = QStringLiteral(
        "select group_concat(chave) from (select chave from norda_fis__inconsistencia_contabilizacao order by chave)");
    const QString pending = QStringLiteral(
        "select group_concat(chave) from (select chave from norda_fis__inconsistencia_pendente order by chave)");

    // The current company is kept between statements: it is set once here and applies to the
    // recording calls that follow, until it is set to 0 further down.
    hdb.connection().execute(QStringLiteral("BEGIN NORDA.PKG_NORDA.SET_EMPRESA(1); END;"));
    hdb.connection().execute(record);
    EXPECT_EQ(hdb.scalar(work).toString(), QStringLiteral("1,3"));
    hdb.connection().execute(record);   // recording again does not double the rows
    EXPECT_EQ(hdb.scalar(work).toString(), QStringLiteral("1,3"));
    hdb.connection().execute(clear);
    EXPECT_TRUE(hdb.scalar(work).toString().isEmpty());
    // Clearing took the recorded rows 1 and 3 off the pending list as well; row 2, of the other
    // company, was never recorded and stays.
    EXPECT_EQ(hdb.scalar(pending).toString(), QStringLiteral("2"));

    // Without a current company every pending row is recorded.
    hdb.connection().execute(QStringLiteral("BEGIN NORDA.PKG_NORDA.SET_EMPRESA(0); END;"));
    hdb.connection().execute(record);
    // Just key 2, because 1 and 3 left the pending list with the first clearing.
    EXPECT_EQ(hdb.scalar(work).toString(), QStringLiteral("2"));
    // Clearing without recording first leaves the pending list alone.
    db::Connection &other = hdb.openConnection(QStringLiteral("ANA"));
    // Row 2 is still recorded on the first connection, as the check above shows. Clearing on this
    // second one, which has recorded nothing, must not remove it from the shared pending list.
    other.execute(clear);
    EXPECT_EQ(hdb.scalar(pending).toString(), QStringLiteral("2"));
}

} // namespace
