// Oracle text in, SQLite text out.
#include "db/error.h"
#include "oracle_translator.h"
#include "sql_lexer.h"
#include "scratch_database.h"

using namespace Qt::StringLiterals;
using db::sql::translate;

namespace {

struct Case {
    const char *oracle;
    const char *sqlite;
};

TEST(Translator, RewritesStatements)
{
    const Case cases[] = {
        {"SELECT SYSDATE \"Data\" FROM DUAL", "SELECT ora_sysdate() \"Data\" FROM DUAL"},
        {"select NORDA.PKG_NORDA.Get_Empresa EMPRESA from dual", "select norda__pkg_norda__get_empresa() EMPRESA from dual"},
        {"select norda.pkg_erro.mensagem_erro(:1) mensagem from dual",
         "select norda__pkg_erro__mensagem_erro(:1) mensagem from dual"},
        {"select RAZAO_SOCIAL NOME from NORDA_FIS.EMPRESA WHERE Codigo_Empresa=:empresa",
         "select RAZAO_SOCIAL NOME from norda_fis__empresa WHERE Codigo_Empresa=:empresa"},
        {"select x from t where norda.permissao_empresa(t.c) = 1", "select x from t where norda__permissao_empresa(t.c) = 1"},
        {"DELETE NORDA.CLAUSULA_IN WHERE CHAVE = :Chave", "DELETE FROM norda__clausula_in WHERE CHAVE = :Chave"},
        {"delete from t where a = 1", "delete from t where a = 1"},
        {"select a from t where eu.username = user", "select a from t where eu.username = ora_user()"},
        {"select a || b x from t", "select ora_concat(a , b) x from t"},
        {"select '('||to_char(e.c,'09')||') '||e.r razao from e",
         "select ora_concat('(',to_char(e.c,'09'),') ',e.r) razao from e"},
        {"select (a/b)*100 p from t", "select (a/ora_divisor(b))*100 p from t"},
        {"select a / b || c p from t", "select a / ora_divisor(ora_concat(b , c)) p from t"},
        {"select sum(a) / sum(b) p from t", "select sum(a) / ora_divisor(sum(b)) p from t"},
        {"select a from t order by a, b desc", "select a from t order by a NULLS LAST, b desc NULLS FIRST"},
        {"select a from t order by a nulls first", "select a from t order by a nulls first"},
        {"select count(*) over (partition by a order by b) n from t",
         "select count(*) over (partition by a order by b NULLS LAST) n from t"},
        {"select a from t where b = ''", "select a from t where b = NULL"},
        {"select a from t minus select a from u", "select a from t EXCEPT select a from u"},
        {"select max(a) from t", "select max(a) \"MAX(A)\" from t"},
        {"select case when a = 1 then 'x' end, b + 1 from t",
         "select case when a = 1 then 'x' end \"CASE WHEN A=1 THEN 'x' END\", b + 1 \"B+1\" from t"},
        // strings, quoted identifiers and comments are left as they are
        {"select 'a || b / c order by sysdate' s, \"user\" from t -- user || sysdate\n/* norda.x / y */",
         "select 'a || b / c order by sysdate' s, \"user\" from t -- user || sysdate\n/* norda.x / y */"},
        {"select 1 x from dual;", "select 1 x from dual"},
    };
    for (const Case &c : cases) {
        const auto t = translate(QString::fromUtf8(c.oracle));
        EXPECT_EQ(t.kind, db::sql::Translation::Kind::Statement) << c.oracle;
        EXPECT_EQ(t.statements.join(u"\n--\n"_s), QString::fromUtf8(c.sqlite)) << c.oracle;
    }
}

TEST(Translator, SplitsPlSqlBlocksIntoCallsAndStatements)
{
    const auto t = translate(u"BEGIN\n  NORDA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;\n"
                             u"  NORDA.PKG_NORDA.SET_EMPRESA(:empresa);\n  NULL;\n"
                             u"  DELETE NORDA_FIS.INCONSISTENCIA_CONTABILIZACAO;\nEND;"_s);
    EXPECT_EQ(t.kind, db::sql::Translation::Kind::Block);
    EXPECT_EQ(t.statements,
              (QStringList{u"SELECT norda_fis__pkg_inconsistencia_contabil__zera_inconsistencia()"_s,
                           u"SELECT norda__pkg_norda__set_empresa(:empresa)"_s,
                           u"DELETE FROM norda_fis__inconsistencia_contabilizacao"_s}));
    const auto procedure = translate(u"BEGIN NORDA.SET_NLS_PARAMETERS; END;"_s);
    EXPECT_EQ(procedure.statements, QStringList{u"SELECT norda__set_nls_parameters()"_s});
}

TEST(Translator, RefusesWhatItCannotRunNamingTheConstruct)
{
    const struct {
        const char *sql;
        const char *mentions;
    } cases[] = {
        {"BEGIN x := 1; END;", "PL/SQL assignment"},
        {"BEGIN IF a THEN b; END IF; END;", "PL/SQL construct \"IF\""},
        {"DECLARE v number; BEGIN null; END;", "PL/SQL declarations"},
        {"select 1 from dual; select 2 from dual", "more than one statement"},
        {"select (1 from dual", "unbalanced parenthesis"},
        {"  ", "empty statement"},
        {" ; ; ", "empty statement"},
        {"/* c */ ;", "empty statement"},
        {"-- c\n;\n", "empty statement"},
        {"select 'x' ||", "missing operand"},
        {"select 1 /", "missing operand"},
    };
    for (const auto &c : cases) {
        try {
            translate(QString::fromUtf8(c.sql));
            ADD_FAILURE() << "accepted: " << c.sql;
        } catch (const db::Error &e) {
            EXPECT_TRUE(e.message().startsWith(u"ORA-00900"_s)) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.mentions))) << e.message().toStdString();
        }
    }
}

// Statements cut short or unusually long are translated or refused, never
// read past their last token.
TEST(Translator, OddStatementsStayWithinTheirTokens)
{
    const Case cases[] = {
        {"select 1/d over", "select 1/ora_divisor(d over) \"1/D OVER\""},
        {"select 'x' || d over", "select ora_concat('x' , d over) \"'x'||D OVER\""},
        {"select a / b over w from t", "select a / ora_divisor(b over w) \"A/B OVER W\" from t"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(translate(QString::fromUtf8(c.oracle)).statements.join(u"\n--\n"_s), QString::fromUtf8(c.sqlite))
            << c.oracle;

    // A chain longer than SQLite's argument limit nests: 100 arguments a call.
    const QString chain = u"select "_s + QStringList(250, u"a"_s).join(u"||"_s) + u" x from t"_s;
    const QString translated = translate(chain).statements.join(QString());
    EXPECT_TRUE(translated.startsWith(u"select ora_concat(ora_concat(ora_concat(a,a,"_s)) << translated.toStdString();
    EXPECT_EQ(translated.count(u"ora_concat("_s), 3);
    EXPECT_EQ(translated.count(u"),"_s), 2);
    EXPECT_EQ(translated.count(u"a"_s) - 3 * 2, 250);   // every operand kept ("ora_concat" has two a's)
}

TEST(Translator, ReadsSetRoleWithoutEchoingThePassword)
{
    const auto role = db::sql::parseSetRole(u"SET ROLE norda_user IDENTIFIED BY Secret123"_s);
    ASSERT_TRUE(role.has_value());
    EXPECT_EQ(role->role, u"NORDA_USER"_s);
    EXPECT_EQ(role->password, u"Secret123"_s);
    EXPECT_FALSE(db::sql::parseSetRole(u"select 1 from dual"_s).has_value());
    try {
        db::sql::parseSetRole(u"SET ROLE norda_user IDENTIFIED BY Secret123 extra"_s);
        ADD_FAILURE() << "malformed SET ROLE accepted";
    } catch (const db::Error &e) {
        EXPECT_FALSE(e.message().contains(u"Secret123"_s));
    }
}

TEST(Translator, ParameterNamesSkipStringsCommentsAndQuotedNames)
{
    const QString sql = u"select ':no', \":nor\" from t -- :nope\n/* :never */ where a = :Codigo_Empresa "
                        u"and b = :codigo_empresa and c = :CODIGO_EMPRESA and d = :1 and e := x"_s;
    EXPECT_EQ(db::sql::parameterNames(sql), (QStringList{u"Codigo_Empresa"_s, u"1"_s}));
}

} // namespace
