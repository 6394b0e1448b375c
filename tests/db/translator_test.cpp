// Oracle text in, SQLite and PostgreSQL text out: one translator, two targets.
#include "db/error.h"
#include "oracle_translator.h"
#include "sql_lexer.h"
#include "scratch_database.h"

using namespace Qt::StringLiterals;
using db::sql::translate;

namespace {

// A null postgres is resolved by the loop that reads the row: the first table falls back to the
// SQLite text, the session list table to the Oracle text.
struct Case {
    const char *oracle;
    const char *sqlite;
    const char *postgres;   // null: the same as for SQLite
};

// The second member names the session lists: changes to these two tables become function calls on
// PostgreSQL, while other tables keep their statements. The schemas are left out and so come from
// the defaults of Target.
const db::sql::Target kPostgres{db::sql::Dialect::Postgres,
                                {u"norda.clausula_in"_s, u"norda_fis.inconsistencia_contabilizacao"_s}};
// PostgreSQL has no dual, so a one-row subquery takes its place. Being a macro, it joins with the
// string literals on either side of it.
#define DUAL_PG "(SELECT 'X'::varchar AS dummy) dual"

TEST(Translator, RewritesStatements)
{
    // Rules behind the rows: Oracle treats '' as null, hence b = NULL and the nullif around
    // PostgreSQL's concat. Oracle sorts nulls last ascending and first descending, which SQLite
    // must be told. Integer division truncates in PostgreSQL, where 1/2 is 0; with the divisor
    // cast to numeric it is 0.5. A computed item without an alias gets a heading in capitals
    // without spaces, so b + 1 becomes "B+1". Bind names are numbered ignoring case: :b, :A, :B,
    // :a give $1, $2, $1, $2.
    const Case cases[] = {
        {"SELECT SYSDATE \"Data\" FROM DUAL", "SELECT ora_sysdate() \"Data\" FROM DUAL",
         "SELECT LOCALTIMESTAMP(0) \"Data\" FROM " DUAL_PG},
        {"select NORDA.PKG_NORDA.Get_Empresa EMPRESA from dual", "select norda__pkg_norda__get_empresa() EMPRESA from dual",
         "select norda.pkg_norda__get_empresa() EMPRESA from " DUAL_PG},
        {"select norda.pkg_erro.mensagem_erro(:1) mensagem from dual",
         "select norda__pkg_erro__mensagem_erro(:1) mensagem from dual",
         "select norda.pkg_erro__mensagem_erro($1) mensagem from " DUAL_PG},
        {"select RAZAO_SOCIAL NOME from NORDA_FIS.EMPRESA WHERE Codigo_Empresa=:empresa",
         "select RAZAO_SOCIAL NOME from norda_fis__empresa WHERE Codigo_Empresa=:empresa",
         "select RAZAO_SOCIAL NOME from NORDA_FIS.EMPRESA WHERE Codigo_Empresa=$1"},
        {"select x from t where norda.permissao_empresa(t.c) = 1", "select x from t where norda__permissao_empresa(t.c) = 1",
         "select x from t where norda.permissao_empresa(t.c) = 1"},
        {"DELETE NORDA.CLAUSULA_IN WHERE CHAVE = :Chave", "DELETE FROM norda__clausula_in WHERE CHAVE = :Chave",
         "SELECT * FROM ora.session_list_keep('norda.clausula_in', (SELECT coalesce(jsonb_agg(to_jsonb(clausula_in)), '[]')"
         " FROM NORDA.CLAUSULA_IN WHERE (CHAVE = $1) IS NOT TRUE))"},
        {"delete from t where a = 1", "delete from t where a = 1", nullptr},
        {"select a from t where eu.username = user", "select a from t where eu.username = ora_user()",
         "select a from t where eu.username = upper(session_user::text)"},
        {"select a || b x from t", "select ora_concat(a , b) x from t", "select nullif(concat(ora.cat(a) , ora.cat(b)), '') x from t"},
        {"select '('||to_char(e.c,'09')||') '||e.r razao from e",
         "select ora_concat('(',to_char(e.c,'09'),') ',e.r) razao from e",
         "select nullif(concat('(',ora.cat(ora.to_char(e.c,'09')),') ',ora.cat(e.r)), '') razao from e"},
        {"select (a/b)*100 p from t", "select (a/ora_divisor(b))*100 p from t", "select (a/(b)::numeric)*100 p from t"},
        {"select a / b || c p from t", "select a / ora_divisor(ora_concat(b , c)) p from t",
         "select a / (nullif(concat(ora.cat(b) , ora.cat(c)), ''))::numeric p from t"},
        {"select sum(a) / sum(b) p from t", "select sum(a) / ora_divisor(sum(b)) p from t",
         "select sum(a) / (sum(b))::numeric p from t"},
        // PostgreSQL orders NULLs as Oracle does
        {"select a from t order by a, b desc", "select a from t order by a NULLS LAST, b desc NULLS FIRST",
         "select a from t order by a, b desc"},
        {"select a from t order by a nulls first", "select a from t order by a nulls first", nullptr},
        {"select count(*) over (partition by a order by b) n from t",
         "select count(*) over (partition by a order by b NULLS LAST) n from t",
         "select count(*) over (partition by a order by b) n from t"},
        {"select a from t where b = ''", "select a from t where b = NULL", nullptr},
        {"select a from t minus select a from u", "select a from t EXCEPT select a from u", nullptr},
        {"select ROWID, a from t where rowid = :r", "select ROWID, a from t where rowid = :r",
         "select ctid::text \"ROWID\", a from t where ctid::text = $1"},
        {"select i.rowid from t i", "select i.rowid from t i", "select i.ctid::text \"ROWID\" from t i"},
        {"select cast(a as number) number from t", "select cast(a as number) number from t",
         "select cast(a as numeric) number from t"},
        {"select max(a) from t", "select max(a) \"MAX(A)\" from t", nullptr},
        {"select case when a = 1 then 'x' end, b + 1 from t",
         "select case when a = 1 then 'x' end \"CASE WHEN A=1 THEN 'x' END\", b + 1 \"B+1\" from t", nullptr},
        // strings, quoted identifiers and comments are left as they are
        {"select 'a || b / c order by sysdate' s, \"user\" from t -- user || sysdate\n/* norda.x / y */",
         "select 'a || b / c order by sysdate' s, \"user\" from t -- user || sysdate\n/* norda.x / y */", nullptr},
        {"select 1 x from dual;", "select 1 x from dual", "select 1 x from " DUAL_PG},
        // what only PostgreSQL needs
        {"select decode(:a, 0, b, :a) x from t", "select decode(:a, 0, b, :a) x from t",
         "select CASE WHEN ($1) IS NOT DISTINCT FROM (0) THEN b ELSE $1 END x from t"},
        {"select decode(a, 1, 'um', 2, decode(b, 3, 'x'), 'outro') x from t",
         "select decode(a, 1, 'um', 2, decode(b, 3, 'x'), 'outro') x from t",
         "select CASE WHEN (a) IS NOT DISTINCT FROM (1) THEN 'um' WHEN (a) IS NOT DISTINCT FROM (2) THEN "
         "CASE WHEN (b) IS NOT DISTINCT FROM (3) THEN 'x' END ELSE 'outro' END x from t"},
        {"select * from (select a from t)order by a", "select * from (select a from t)order by a NULLS LAST",
         "select * from (select a from t) ora_subquery_1 order by a"},
        {"select x from (select a x from t) z, (select 1 y from dual) where (select 2 from dual) = 2",
         "select x from (select a x from t) z, (select 1 y from dual) where (select 2 from dual) = 2",
         "select x from (select a x from t) z, (select 1 y from " DUAL_PG ") ora_subquery_1  where (select 2 from "
         DUAL_PG ") = 2"},
        {"select \"NOME\", \"Nome\" from t order by \"NOME_FANTASIA\"",
         "select \"NOME\", \"Nome\" from t order by \"NOME_FANTASIA\" NULLS LAST",
         "select \"nome\", \"Nome\" from t order by \"nome_fantasia\""},
        {"select nvl(a, 0) x, trunc(d) y, substr(s, 0, 2) z from t", "select nvl(a, 0) x, trunc(d) y, substr(s, 0, 2) z from t",
         "select coalesce(a, 0) x, ora.trunc(d) y, ora.substr(s, 0, 2) z from t"},
        {"select :b, :A, :B, :a from t", "select :b, :A, :B, :a from t", "select $1, $2, $1, $2 from t"},
    };
    for (const Case &c : cases) {
        const auto t = translate(QString::fromUtf8(c.oracle));
        EXPECT_EQ(t.kind, db::sql::Translation::Kind::Statement) << c.oracle;
        // Joining with a separator checks the number of statements too: one split in two would
        // show an extra "--" line.
        EXPECT_EQ(t.statements.join(u"\n--\n"_s), QString::fromUtf8(c.sqlite)) << c.oracle;
        const auto pg = translate(QString::fromUtf8(c.oracle), kPostgres);
        EXPECT_EQ(pg.statements.join(u"\n--\n"_s), QString::fromUtf8(c.postgres ? c.postgres : c.sqlite))
            << "PostgreSQL: " << c.oracle;
    }
}

TEST(Translator, SplitsPlSqlBlocksIntoCallsAndStatements)
{
    // Four statements go in and three come out, because NULL; yields none. A call becomes a SELECT
    // of a function whose name joins schema, package and routine with double underscores, in lower
    // case.
    const auto t = translate(u"BEGIN\n  NORDA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;\n"
                             u"  NORDA.PKG_NORDA.SET_EMPRESA(:empresa);\n  NULL;\n"
                             u"  DELETE NORDA_FIS.INCONSISTENCIA_CONTABILIZACAO;\nEND;"_s);
    EXPECT_EQ(t.kind, db::sql::Translation::Kind::Block);
    EXPECT_EQ(t.statements,
              (QStringList{u"SELECT norda_fis__pkg_inconsistencia_contabil__zera_inconsistencia()"_s,
                           u"SELECT norda__pkg_norda__set_empresa(:empresa)"_s,
                           u"DELETE FROM norda_fis__inconsistencia_contabilizacao"_s}));
    // A routine called without parentheses needs them in a SELECT, so they are added.
    const auto procedure = translate(u"BEGIN NORDA.SET_NLS_PARAMETERS; END;"_s);
    EXPECT_EQ(procedure.statements, QStringList{u"SELECT norda__set_nls_parameters()"_s});

    // On PostgreSQL the schema keeps its dot and only package and routine are joined. The DELETE
    // has no condition, so the rows to keep are those WHERE false, that is none, and coalesce
    // turns the null from an empty jsonb_agg into '[]'.
    const auto pg = translate(u"BEGIN\n  NORDA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;\n"
                              u"  NORDA.PKG_NORDA.SET_EMPRESA(:empresa);\n  NULL;\n"
                              u"  DELETE NORDA_FIS.INCONSISTENCIA_CONTABILIZACAO;\nEND;"_s,
                              kPostgres);
    EXPECT_EQ(pg.statements,
              (QStringList{u"SELECT norda_fis.pkg_inconsistencia_contabil__zera_inconsistencia()"_s,
                           u"SELECT norda.pkg_norda__set_empresa($1)"_s,
                           u"SELECT * FROM ora.session_list_keep('norda_fis.inconsistencia_contabilizacao', "
                           u"(SELECT coalesce(jsonb_agg(to_jsonb(inconsistencia_contabilizacao)), '[]')"
                           u" FROM NORDA_FIS.INCONSISTENCIA_CONTABILIZACAO WHERE false))"_s}));
    // One list of names per statement, in the same order; here only the second statement takes a
    // value.
    EXPECT_EQ(pg.parameters, (std::vector<QStringList>{{}, {u"empresa"_s}, {}}));
}

// Session lists on PostgreSQL change through calls that a read-only session
// may make; their reads and every other table stay as written.
TEST(Translator, ChangesSessionListsThroughCalls)
{
    // The sqlite column stays null, as only the PostgreSQL target runs here. A DELETE is turned
    // round into the rows that stay: IS NOT TRUE keeps those where the condition is false or null,
    // just as DELETE would leave them. An INSERT of two rows becomes two calls joined by UNION
    // ALL, with values passed by column name.
    const Case cases[] = {
        {"INSERT INTO NORDA.CLAUSULA_IN ( CHAVE , \nNUMERO ) \nVALUES ( :CHAVE , :DADOS )", nullptr,
         "SELECT norda.clausula_in__insert( CHAVE => $1 , NUMERO => $2 )"},
        {"insert into norda.clausula_in (chave, \"CARACTER\") values (10, 'a' || :x), (11, decode(:x, 1, 'b', 'c'))",
         nullptr,
         "SELECT norda.clausula_in__insert(chave => 10, \"caracter\" => nullif(concat('a' , ora.cat($1)), ''))"
         "  UNION ALL SELECT norda.clausula_in__insert(chave => 11, \"caracter\" => "
         "CASE WHEN ($1) IS NOT DISTINCT FROM (1) THEN 'b' ELSE 'c' END)"},
        {"delete from norda.clausula_in c where c.chave in (select 1 from dual) or c.caracter is null", nullptr,
         "SELECT * FROM ora.session_list_keep('norda.clausula_in', (SELECT coalesce(jsonb_agg(to_jsonb(c)), '[]')"
         " from norda.clausula_in c where (c.chave in (select 1 from " DUAL_PG ") or c.caracter is null) IS NOT TRUE))"},
        {"select c.caracter from norda.clausula_in c where c.chave = 10", nullptr, nullptr},
        {"insert into norda.outra (chave) values (1)", nullptr, nullptr},
    };
    for (const auto &c : cases) {
        const auto pg = translate(QString::fromUtf8(c.oracle), kPostgres);
        // A null expectation means that the Oracle text must come back unchanged.
        EXPECT_EQ(pg.statements.join(u"\n--\n"_s), QString::fromUtf8(c.postgres ? c.postgres : c.oracle));
    }
    // Refused in turn: an update, an insert without column names, an insert from a query, two
    // columns with one value, and a delete with more text after its alias.
    for (const char *refused : {"update norda.clausula_in set chave = 1", "insert into norda.clausula_in values (1, 2, 3, 4)",
                                "insert into norda.clausula_in (chave) select 1 from dual",
                                "insert into norda.clausula_in (chave, numero) values (1)",
                                "delete norda.clausula_in c, d"}) {
        try {
            translate(QString::fromUtf8(refused), kPostgres);
            // Reached only when nothing was thrown. ADD_FAILURE does not end the test, so the
            // remaining texts are still tried.
            ADD_FAILURE() << "accepted: " << refused;
        } catch (const db::Error &e) {
            EXPECT_TRUE(e.message().contains(u"session list norda.clausula_in"_s)) << e.message().toStdString();
        }
    }
}

TEST(Translator, RefusesWhatItCannotRunNamingTheConstruct)
{
    // These run on the default target, SQLite. Text with nothing but spaces, semicolons and
    // comments counts as empty, and a || or / at the very end is refused for lacking its right
    // side.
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
    // Here over has no parenthesis after it, and in the first two rows no token at all, so looking
    // ahead for the window must stop at the end. The word stays with its operand: in 1/d over the
    // whole "d over" is the divisor.
    const Case cases[] = {
        {"select 1/d over", "select 1/ora_divisor(d over) \"1/D OVER\"", nullptr},
        {"select 'x' || d over", "select ora_concat('x' , d over) \"'x'||D OVER\"", nullptr},
        {"select a / b over w from t", "select a / ora_divisor(b over w) \"A/B OVER W\" from t", nullptr},
    };
    for (const Case &c : cases)
        EXPECT_EQ(translate(QString::fromUtf8(c.oracle)).statements.join(u"\n--\n"_s), QString::fromUtf8(c.sqlite))
            << c.oracle;

    // A chain longer than SQLite's argument limit nests: 100 arguments a call.
    const QString chain = u"select "_s + QStringList(250, u"a"_s).join(u"||"_s) + u" x from t"_s;
    const QString translated = translate(chain).statements.join(QString());
    EXPECT_TRUE(translated.startsWith(u"select ora_concat(ora_concat(ora_concat(a,a,"_s)) << translated.toStdString();
    // Each outer call spends one argument on the call inside it. Two calls therefore hold 100 + 99
    // = 199 operands and three hold 298, so 250 operands need three.
    EXPECT_EQ(translated.count(u"ora_concat("_s), 3);
    // A closing parenthesis followed by a comma marks an inner call with more operands after it;
    // two of the three calls are inner.
    EXPECT_EQ(translated.count(u"),"_s), 2);
    EXPECT_EQ(translated.count(u"a"_s) - 3 * 2, 250);   // every operand kept ("ora_concat" has two a's)

    // PostgreSQL caps a call at 100 arguments too.
    const QString pg = translate(chain, kPostgres).statements.join(QString());
    // Only the outermost concat sits in a nullif, since an empty inner part does not yet make the
    // whole result empty.
    EXPECT_TRUE(pg.startsWith(u"select nullif(concat(concat(concat(ora.cat(a),ora.cat(a),"_s)) << pg.toStdString();
    EXPECT_TRUE(pg.endsWith(u",ora.cat(a)), '') x from t"_s)) << pg.toStdString();
    // Operands are wrapped in ora.cat one by one, each exactly once; the nested concats are not
    // wrapped again.
    EXPECT_EQ(pg.count(u"ora.cat(a)"_s), 250);
}

// Commands of the backends that Oracle SQL has no words for are refused on
// both targets, whatever their case or the comments before them.
TEST(Translator, RefusesBackendCommands)
{
    // Capitals, small letters and a leading comment are mixed, since the command has to be
    // recognised by its first real word.
    const char *const refused[] = {
        "PRAGMA writable_schema = 1", "/* x */ pragma main.journal_mode = off", "ATTACH DATABASE '/tmp/x.db' AS x",
        "detach database x", "VACUUM", "vacuum into '/tmp/copy.db'", "COPY t TO PROGRAM 'id'",
        "copy (select 1) to '/tmp/x'", "ALTER SYSTEM SET fsync = off", "SET SESSION AUTHORIZATION norda_admin",
        "set standard_conforming_strings = off", "SET LOCAL search_path = public", "reset all",
        "LOAD 'plpython3u'", "DO $$ begin null; end $$", "DISCARD ALL",
    };
    for (const char *sql : refused) {
        for (const auto &target : {db::sql::Target{}, kPostgres}) {
            try {
                translate(QString::fromUtf8(sql), target);
                ADD_FAILURE() << "accepted: " << sql;
            } catch (const db::Error &e) {
                EXPECT_TRUE(e.message().startsWith(u"ORA-00900: invalid SQL statement: "_s)
                            && e.message().contains(u"is not Oracle SQL"_s))
                    << e.message().toStdString();
            }
        }
    }
    // The refusal must not reach too far: these two SET forms are Oracle's own, and copy and
    // vacuum are ordinary names when they do not open the statement.
    for (const char *sql : {"SET TRANSACTION READ ONLY", "set constraints all deferred", "select copy, vacuum from t"})
        EXPECT_NO_THROW(translate(QString::fromUtf8(sql))) << sql;
}

// Nested decode is rewritten where it stands: deep nesting translates in
// time proportional to its length, on both targets.
TEST(Translator, DeeplyNestedDecode)
{
    // Each level stands in the default place of the one around it, so the text grows evenly. No
    // time is measured: a rewrite that copied the inner text at each level would show as a slow
    // run, not as a failed check.
    constexpr int levels = 10000;
    const QString sql = u"select "_s + u"decode(a, 1, 'x', "_s.repeated(levels) + u"'y'"_s + u")"_s.repeated(levels)
                        + u" z from t"_s;
    const QString pg = translate(sql, kPostgres).statements.join(QString());
    EXPECT_TRUE(pg.startsWith(u"select CASE WHEN (a) IS NOT DISTINCT FROM (1) THEN 'x' ELSE CASE WHEN (a)"_s));
    EXPECT_TRUE(pg.contains(u"THEN 'x' ELSE 'y' END END"_s));
    EXPECT_TRUE(pg.endsWith(u" END END z from t"_s));
    // One END closes each CASE, so the count equals the levels.
    EXPECT_EQ(pg.count(u" END"_s), levels);
    // For SQLite decode stays a call, and the text comes back as it went in.
    EXPECT_EQ(translate(sql).statements.join(QString()), sql);

    // Nested in its first argument the text doubles with each level: refused
    // before it grows without end.
    const QString doubling = u"select "_s + u"decode("_s.repeated(60) + u"a"_s + u", 1, 2, 3, 4)"_s.repeated(60)
                             + u" from t"_s;
    // decode(X, 1, 2, 3, 4) compares X with 1 and with 3, so its CASE writes X twice. Sixty levels
    // would mean 2 to the power of 60 copies of the innermost a.
    try {
        translate(doubling, kPostgres);
        ADD_FAILURE() << "accepted";
    } catch (const db::Error &e) {
        EXPECT_TRUE(e.message().contains(u"decode nested too deeply"_s)) << e.message().left(200).toStdString();
    }
}

// PostgreSQL numbers a statement's parameters in 16 bits: more are refused
// with a clear error instead of losing the connection.
TEST(Translator, RefusesMoreParametersThanTheServerTakes)
{
    // The names must differ, because a repeated name shares one number. For 65535 they run from p0
    // to p65534.
    auto statement = [](int names) {
        QStringList list;
        for (int i = 0; i < names; ++i)
            list << u":p"_s + QString::number(i);
        return u"select 1 from t where a in ("_s + list.join(u","_s) + u")"_s;
    };
    // The largest 16-bit number still passes; the next call goes one beyond it.
    EXPECT_EQ(translate(statement(65535), kPostgres).parameters.front().size(), 65535);
    try {
        translate(statement(65536), kPostgres);
        ADD_FAILURE() << "accepted";
    } catch (const db::Error &e) {
        EXPECT_TRUE(e.message().startsWith(u"ORA-00900"_s) && e.message().contains(u"more than 65535 bind variables"_s))
            << e.message().left(200).toStdString();
    }
}

TEST(Translator, ReadsSetRoleWithoutEchoingThePassword)
{
    // The role is folded to capitals like an unquoted Oracle name, while the password keeps its
    // case.
    const auto role = db::sql::parseSetRole(u"SET ROLE norda_user IDENTIFIED BY Secret123"_s);
    // ASSERT ends the test here if the optional is empty, as the next lines dereference it.
    ASSERT_TRUE(role.has_value());
    EXPECT_EQ(role->role, u"NORDA_USER"_s);
    EXPECT_EQ(role->password, u"Secret123"_s);
    // Any other statement gives an empty result; a SET ROLE that cannot be read throws instead.
    EXPECT_FALSE(db::sql::parseSetRole(u"select 1 from dual"_s).has_value());
    try {
        db::sql::parseSetRole(u"SET ROLE norda_user IDENTIFIED BY Secret123 extra"_s);
        ADD_FAILURE() << "malformed SET ROLE accepted";
    } catch (const db::Error &e) {
        // A message quoting the faulty statement would carry the password with it.
        EXPECT_FALSE(e.message().contains(u"Secret123"_s));
    }
}

TEST(Translator, ParameterNamesSkipStringsCommentsAndQuotedNames)
{
    // The first four names are decoys in a string, a quoted name and both kinds of comment, and :=
    // is an assignment. The three spellings of Codigo_Empresa are one parameter, listed once as
    // first written.
    const QString sql = u"select ':no', \":nor\" from t -- :nope\n/* :never */ where a = :Codigo_Empresa "
                        u"and b = :codigo_empresa and c = :CODIGO_EMPRESA and d = :1 and e := x"_s;
    EXPECT_EQ(db::sql::parameterNames(sql), (QStringList{u"Codigo_Empresa"_s, u"1"_s}));
}

// The schemas are the installed server extension's (the host's), not the
// layer's: another host's schemas translate the same way, and a name the
// target does not list stays as written.
TEST(Translator, SchemasComeFromTheTarget)
{
    // Only ACME is a schema here, so acme.itens is joined while norda_fin.titulo keeps its dot.
    // The alias in a.x is left alone too.
    const db::sql::Target acme{db::sql::Dialect::Sqlite, {}, {u"ACME"_s}};
    EXPECT_EQ(translate(u"select a.x from acme.itens a, norda_fin.titulo t"_s, acme).statements,
              QStringList{u"select a.x from acme__itens a, norda_fin.titulo t"_s});
    EXPECT_EQ(translate(u"select Acme.Pkg.Valor from dual"_s, acme).statements,
              QStringList{u"select acme__pkg__valor() from dual"_s});
    EXPECT_TRUE(db::sql::Target{}.schemas.contains(u"norda_fin"_s));   // the host's, installed with the layer
}

} // namespace
