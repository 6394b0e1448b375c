// Where Oracle and the backends (SQLite, PostgreSQL) disagree, statements
// behave as on Oracle: every case runs on both backends with one expectation.
#include "backend_database.h"
#include "db/database.h"
#include "db/error.h"
#include "db/query.h"
#include <QLocale>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Runs small SQL statements through db::Query on each backend and compares what comes back, as
// displayed text or as a db::Error message, with Oracle's answer. Table-driven tests pair an
// expression with its expected text; expectResults selects each one from dual and checks it. The
// other tests build their own tables with run() and read them back with rows(), so SetUp must have
// prepared the backend and the locale first. Where a backend may differ, a ChosenCase holds its
// own expectation and postgres() decides which one applies.
struct ExpressionCase {
    const char *expression;
    const char *expected;   // displayed value, "<null>", or the error text
};

class OracleSemantics : public BackendDatabase {
protected:
    // The locale is set for the whole process because displayText() formats numbers by the default
    // locale. The expected texts are written with a decimal point ("2.5"), so a machine with a
    // comma locale would fail without this.
    void SetUp() override
    {
        BackendDatabase::SetUp();
        QLocale::setDefault(QLocale::c());
    }

    // The rows of a statement, one text per row, fields joined by '|', NULL as "<null>".
    QStringList rows(const QString &sql)
    {
        // A db::Error from open() or from a later fetch is not caught here. It passes to the
        // calling test, which either compares its message or fails.
        db::Query q;
        q.setSql(sql);
        q.open();
        QStringList out;
        // open() leaves the query on its first row, so the loop reads before it moves. A statement
        // without rows gives an empty list, not a list with one empty text.
        for (; !q.eof(); q.next()) {
            QStringList fields;
            for (int i = 0; i < q.fieldCount(); ++i)
                fields << (q.field(i).isNull() ? u"<null>"_s : q.field(i).displayText());
            // Two fields such as 1 and 2 become "1|2". A text that itself holds '|' would look
            // like two fields, so the test data avoids it.
            out << fields.join(u'|');
        }
        return out;
    }

    // Each expression selected from dual gives its expected text or error.
    template <size_t N>
    void expectResults(const ExpressionCase (&cases)[N])
    {
        // The array is taken by reference so that its length N is deduced, and a table can grow
        // without a count to keep in step.
        for (const auto &c : cases) {
            const QString sql = u"select "_s + QString::fromUtf8(c.expression) + u" v from dual"_s;
            QString got;
            try {
                // Only the first row counts. The default "<no row>" keeps an empty result apart
                // from a NULL, which rows() gives as "<null>".
                got = rows(sql).value(0, u"<no row>"_s);
            } catch (const db::Error &e) {
                // An error is a result like any other: its message goes into the same comparison.
                // A case that expects a value and meets an error therefore shows the message as
                // the mismatch, and the loop carries on.
                got = e.message();
            }
            // EXPECT rather than ASSERT lets the remaining cases run after a mismatch, and the
            // expression is printed to tell which one failed.
            EXPECT_EQ(got, QString::fromUtf8(c.expected)) << c.expression;
        }
    }
};

// Covers the everyday functions: the empty string as NULL, numbers written into text, number
// formats, DECODE, accented letters, SUBSTR positions and dates.
TEST_P(OracleSemantics, ExpressionsGiveOracleResults)
{
    // In a number format the sign has its own place: 5 with '09' gives " 05", -5 gives "-05", and
    // FM drops the blank. 123 does not fit two digits, so sign and digits together become three
    // '#'. DECODE treats two NULLs as equal, and a numeric first search value makes it convert 'a'
    // to a number, hence ORA-01722. SUBSTR reads position 0 as 1 and counts a negative one from
    // the end. A date at midnight is displayed without its time.
    const ExpressionCase cases[] = {
        {"case when '' is null then 'null' else 'text' end", "null"},
        {"nvl('', 'empty is null')", "empty is null"},
        {"'a' || null || 'b'", "ab"},
        {"'n=' || 5 || ';' || 2.5 || ';' || 0.5", "n=5;2.5;.5"},
        {"null || null", "<null>"},
        {"5/2", "2.5"},
        {"7/7*3", "3"},
        {"1/0", "ORA-01476: divisor is equal to zero"},
        {"to_char(5,'09')", " 05"},
        {"to_char(123,'09')", "###"},
        {"to_char(-5,'09')", "-05"},
        {"to_char(5,'FM00000')", "00005"},
        {"to_char(2.5,'9')", " 3"},
        {"to_char(-2.5,'9')", "-3"},
        {"to_char(1234.567,'9,999.99')", " 1,234.57"},
        {"to_char(7,'99')", "  7"},
        {"to_char('12','FM00000')", "00012"},
        {"decode(null, null, 'matched null', 'other')", "matched null"},
        {"decode(1, 2, 'two')", "<null>"},
        {"decode(2, 1, 'one', 2, 'two', 'default')", "two"},
        {"decode(3, 1, 'one', 'default')", "default"},
        {"decode('a', 1, 'one', 'default')", "ORA-01722: invalid number"},
        {"upper('ação')", "AÇÃO"},
        {"lower('ÁGUA É')", "água é"},
        {"substr('abcdef', 0, 2)", "ab"},
        {"substr('abcdef', -2)", "ef"},
        {"substr('abc', 2, 0)", "<null>"},
        {"substr('abc', 5)", "<null>"},
        {"substr('ação', 2, 2)", "çã"},
        {"to_number('x')", "ORA-01722: invalid number"},
        {"to_number(' 12.5 ')", "12.5"},
        {"to_number('')", "<null>"},
        {"case when 'abc' like 'A%' then 'matches' else 'no match' end", "no match"},
        {"trunc(5.7)", "5"},
        {"trunc(to_date('2024-03-15 13:45:10'))", "15/03/2024"},
        {"to_date('05/01/2024 07:08:09', 'dd/mm/yyyy hh24:mi:ss')", "05/01/2024 07:08:09"},
        {"to_char(to_date('2024-01-05'), 'dd/mm/yyyy')", "05/01/2024"},
        {"user", "TESTER"},
        {"length('')", "<null>"},
        {"no_such_column", "ORA-00904: \"NO_SUCH_COLUMN\": invalid identifier"},
    };
    expectResults(cases);
}

// Inputs that crashed, ran for minutes or read undefined values.
TEST_P(OracleSemantics, HostileExpressionsGiveOracleResultsOrErrors)
{
    // One 'a' and 299 repeats make 300 operands, so the length expected further down is 300.
    const QString longChain = u"'a'"_s + u" || 'a'"_s.repeated(299);
    // The case table stores a bare pointer into this array. It has to stay a named local that
    // outlives the expectResults call; a temporary would leave the pointer dangling.
    const QByteArray longChainSql = (u"length("_s + longChain + u")"_s).toUtf8();
    // Huge positions and lengths must be limited before they become whole numbers: a start of
    // 1e300 lies past the end and gives NULL, while a length of 1e300 just takes the rest, "abc".
    // An overflowing format gives one '#' per format character plus one for the sign, so '999'
    // gives four and '90.0' gives five. In the nested REPLACE the inner call alone would turn 4000
    // letters into 4000 x 4000 = 16,000,000 characters, so it must stop with ORA-01489.
    const ExpressionCase cases[] = {
        // blank text is no number (and no NULL)
        {"trunc('  ')", "ORA-01722: invalid number"},
        {"greatest(1, '  ')", "ORA-01722: invalid number"},
        {"decode(' ', 1, 'a', 'b')", "ORA-01722: invalid number"},
        {"to_char('   ', '999')", "ORA-01722: invalid number"},
        {"1 / ' '", "ORA-01722: invalid number"},
        {"substr('abc', ' ')", "ORA-01722: invalid number"},
        {"trunc('')", "<null>"},
        {"1 / ''", "<null>"},
        // numbers past a whole number's range
        {"substr('abc', 1e300)", "<null>"},
        {"substr('abc', -1e300)", "<null>"},
        {"substr('abc', 1, 1e300)", "abc"},
        {"to_char(1e999, '999')", "####"},
        {"to_char(-1e999, 'FM90.0')", "#####"},
        {"to_char(1e300, '999')", "####"},
        {"trunc(1.5, 1e300)", "1.5"},
        {"trunc(1.5, -1e300)", "0"},
        {"instr('abc', 'b', 1e300)", "0"},
        // a VARCHAR2 never grows past 4000 characters
        {"length(lpad('x', 2e9))", "4000"},
        {"length(rpad('x', 2e9, 'ab'))", "4000"},
        {"lpad('x', 3, '*')", "**x"},
        {"length(replace(replace(rpad('a', 4000, 'a'), 'a', rpad('b', 4000, 'b')), 'b', rpad('c', 4000, 'c')))",
         "ORA-01489: result of string concatenation is too long"},
        // more operands than SQLite's functions take
        {longChainSql.constData(), "300"},
    };
    expectResults(cases);
}


// The message names the table in upper case although the statement spells it in lower case, as
// Oracle folds unquoted names.
TEST_P(OracleSemantics, MissingTableIsOra00942)
{
    try {
        rows(u"select * from norda_ven.no_such_table"_s);
        // Without this line the test would pass when no error is raised, since the checks sit in
        // the catch block. FAIL also leaves the test at once.
        FAIL() << "no error";
    } catch (const db::Error &e) {
        EXPECT_EQ(e.message(), u"ORA-00942: table or view does not exist (NORDA_VEN.NO_SUCH_TABLE)"_s);
        // The code is the bare number, without the leading zeros that the message shows.
        EXPECT_EQ(e.oraCode(), 942);
    }
}

// SQLite's legacy rule would read a double-quoted name that matches no column
// as a string: a misspelt column would compare as text and filter silently.
TEST_P(OracleSemantics, DoubleQuotedNameIsAlwaysAnIdentifier)
{
    // Two rows that differ in ativo let the next check prove that "ATIVO" is read as a column:
    // only the row with 1 may come back.
    run({u"create table t (codigo integer, ativo integer)"_s, u"insert into t values (1, 1), (2, 0)"_s});
    EXPECT_EQ(rows(u"select \"CODIGO\" from t where \"ATIVO\" = 1"_s), QStringList{u"1"_s});
    // The unknown name stands in the filter, the select list and the ordering in turn. The first
    // is the telling one: read as a string, "NAOEXISTE" = 'NAOEXISTE' would be true for both rows
    // and no error would appear.
    const char *const statements[] = {
        "select * from t where \"NAOEXISTE\" = 'NAOEXISTE'",
        "select \"NAOEXISTE\" from t",
        "select codigo from t order by \"NAOEXISTE\"",
    };
    for (const char *sql : statements) {
        try {
            rows(QString::fromUtf8(sql));
            // ADD_FAILURE records the failure and goes on, so the other statements are still
            // tried; FAIL would end the test here.
            ADD_FAILURE() << "no error: " << sql;
        } catch (const db::Error &e) {
            EXPECT_EQ(e.message(), u"ORA-00904: \"NAOEXISTE\": invalid identifier"_s) << sql;
            EXPECT_EQ(e.oraCode(), 904);
        }
    }
    // in definitions as well
    db::Query ddl;
    // An index on a string constant would be legal under the legacy rule, so a misspelt column in
    // a definition could go unnoticed.
    ddl.setSql(u"create index t_naoexiste on t (\"NAOEXISTE\")"_s);
    EXPECT_THROW(ddl.execSql(), db::Error);
}

// SQLite by itself puts NULLs first in ascending order and PostgreSQL puts them last, so one
// expectation for both needs the ordering spelt out for at least one of them.
TEST_P(OracleSemantics, NullsSortLastAscendingAndFirstDescending)
{
    // Row 2 carries the NULL. By v the ascending order is 3 (1), 1 (2), 2 (NULL), and descending
    // is the exact reverse.
    run({u"create table t (k integer, v integer)"_s, u"insert into t values (1, 2), (2, null), (3, 1)"_s});
    EXPECT_EQ(rows(u"select k from t order by v"_s), (QStringList{u"3"_s, u"1"_s, u"2"_s}));
    EXPECT_EQ(rows(u"select k from t order by v desc"_s), (QStringList{u"2"_s, u"1"_s, u"3"_s}));
    // An explicit NULLS FIRST must win over the default: the NULL row leads, then 1 and 2
    // ascending.
    EXPECT_EQ(rows(u"select k from t order by v nulls first"_s), (QStringList{u"2"_s, u"3"_s, u"1"_s}));
    // inside a wrapped statement and a window as well
    EXPECT_EQ(rows(u"select * from (select k from t order by v) x"_s), (QStringList{u"3"_s, u"1"_s, u"2"_s}));
    // The window numbers the rows by v descending with NULL first, so k = 2 gets 1, k = 1 gets 2
    // and k = 3 gets 3. The outer ORDER BY k only arranges the output, which then reads 1|2, 2|1,
    // 3|3.
    EXPECT_EQ(rows(u"select k, row_number() over (order by v desc) r from t order by k"_s),
              (QStringList{u"1|2"_s, u"2|1"_s, u"3|3"_s}));
}

TEST_P(OracleSemantics, ColumnNamesAreUpperCaseUnlessQuoted)
{
    db::Query q;
    // Unquoted aliases fold to upper case with or without AS, and the quoted one keeps its
    // spelling. Columns without an alias are named after their own text: count(*) becomes
    // COUNT(*), while 'x' || 'y' loses its blanks but keeps the case inside the literals.
    q.setSql(u"select 1 empresa, 2 \"Data\", 3 as Codigo, count(*), 'x' || 'y' from dual"_s);
    q.open();
    QStringList names;
    for (int i = 0; i < q.fieldCount(); ++i)
        names << q.field(i).fieldName();
    EXPECT_EQ(names, (QStringList{u"EMPRESA"_s, u"Data"_s, u"CODIGO"_s, u"COUNT(*)"_s, u"'x'||'y'"_s}));

    // A lookup wraps the caller's statement; the quoted alias survives.
    q.setSql(u"SELECT * FROM (\nselect 'A1' \"Código\", 'B' descricao from dual\n)\n/* Clausula WHERE */"_s);
    // The same query object is opened again with new text, so its fields must now describe the
    // second statement and not the five columns of the first.
    q.open();
    EXPECT_EQ(q.field(0).fieldName(), u"Código"_s);
    EXPECT_EQ(q.field(1).fieldName(), u"DESCRICAO"_s);
}

// Guards BETWEEN with date parameters at both ends of the range, where a bound and a stored value
// can denote the same instant and still be written differently.
TEST_P(OracleSemantics, MidnightBoundsIncludeMidnightRows)
{
    // The column type comes from the backend through dateType(), as the two do not share one type
    // for a date with a time.
    run({u"create table mov (id integer, data %1)"_s.arg(dateType()),
         u"insert into mov values (1, '2024-01-31 00:00:00'), (2, '2024-01-31 10:00:00'), (3, '2024-01-01 00:00:00')"_s});
    db::Query q;
    q.setSql(u"select id from mov where data between :ini and :fim order by id"_s);
    // Both parameters carry a day without a time, which stands for midnight. Rows 1 and 3 equal
    // the upper and lower bound and stay; row 2, at 10:00 on the last day, is past the bound and
    // drops out. Compared as text, '2024-01-31' sorts before '2024-01-31 00:00:00', so a bound
    // without its time would lose row 1.
    q.paramByName(u"ini"_s).setAsDate(QDate(2024, 1, 1));
    q.paramByName(u"fim"_s).setAsDate(QDate(2024, 1, 31));
    q.open();
    QStringList ids;
    for (; !q.eof(); q.next())
        ids << q.field(0).asString();
    EXPECT_EQ(ids, (QStringList{u"1"_s, u"3"_s}));
}

// With ORDER BY in a window the default frame ends at the last peer of the current row. Here the
// order keys are also partition keys, so all rows of a partition are peers and each one gets the
// full count, not a running one.
TEST_P(OracleSemantics, WindowCountSeesWholePartitionAsPeers)
{
    run({u"create table z (equipe text, agente integer, tabela integer)"_s,
         u"insert into z values ('1', 10, 1), ('1', 10, 2), ('1', 11, 1), ('2', 10, 1)"_s});
    // Team 1 with agent 10 has two rows, and both show 2; a running count would give 1 and then 2.
    // The outer order includes tabela to make the sequence of equal rows definite.
    EXPECT_EQ(rows(u"select z.equipe, z.agente, count(*)over(partition by z.equipe, z.agente order by z.equipe, "
                   u"z.agente) n from z order by to_number(z.equipe), z.agente, z.tabela"_s),
              (QStringList{u"1|10|2"_s, u"1|10|2"_s, u"1|11|1"_s, u"2|10|1"_s}));
}


// Where the backends cannot give Oracle's result, or where Oracle's own
// result is not what the library shows, the case says what we chose. An
// entry per backend where they differ; "oracle" is Oracle's own result.
struct ChosenCase {
    // An expression to select from dual in one test, a whole statement in ErrorsCarryOracleCodes;
    // the loop that reads the table decides which.
    const char *expression;
    // Doubles as the expectation for a backend whose own entry is nullptr. When both backends have
    // an entry it is not compared with anything and only records the difference.
    const char *oracle;
    const char *sqlite;     // nullptr: Oracle's result
    const char *postgres;   // nullptr: Oracle's result
    // Printed when the case fails, so that the reason for the choice is at hand; an empty text
    // means the result needs no explanation.
    const char *why;
};

TEST_P(OracleSemantics, ChosenWhereTheBackendsDiffer)
{
    // In the embedded backend a date is text, and arithmetic takes only its leading number:
    // '2024-01-31' + 1 is 2024 + 1 = 2025, and two dates of one year subtract to 0. On the server
    // the difference is in days, so 18 hours are 18 / 24 = 0.75. ADD_MONTHS keeps to the month's
    // end: 31 January gives 29 February, and 29 February, a last day, gives 31 March. "2.57" is
    // the text 2.5 followed by 7.
    const ChosenCase cases[] = {
        // Numbers: at most 15 significant digits on every backend (Oracle: 40).
        {"1/3", "0.333333333333333", nullptr, nullptr, "a field shows its double"},
        {"to_char(1/3)", ".3333333333333333333333333333333333333333", ".333333333333333", ".333333333333333",
         "15 significant digits"},
        {"to_char(2/3)", ".6666666666666666666666666666666666666667", ".666666666666667", ".666666666666667",
         "15 significant digits, rounded"},
        {"to_char(0.1 + 0.2)", ".3", nullptr, nullptr, "decimal, not binary noise"},
        {"to_char(123456789012345678)", "123456789012345678", nullptr, nullptr, "whole numbers are never rounded"},
        {"'x' || 1.10", "x1.1", nullptr, nullptr, "no trailing zeros in text"},
        {"round(2.5) || round(-2.5)", "3-3", nullptr, nullptr, "half away from zero"},
        {"mod(-7, 3)", "-1", nullptr, nullptr, ""},
        {"mod(7, 0)", "7", nullptr, nullptr, ""},
        {"mod(-7.5, 2)", "-1.5", nullptr, nullptr, "the sign of the dividend"},
        // NULL among the arguments
        {"greatest(1, null)", "<null>", nullptr, nullptr, "PostgreSQL's GREATEST skips NULLs: ora.greatest"},
        {"least('a', null)", "<null>", nullptr, nullptr, "same for LEAST"},
        {"concat('a', null)", "a", "ORA-00904: \"CONCAT\": invalid identifier", nullptr,
         "embedded: not provided, the library concatenates with ||"},
        {"instr('abc', '')", "<null>", nullptr, nullptr, "'' is NULL"},
        // Dates
        {"add_months(to_date('2024-01-31'), 1)", "29/02/2024", nullptr, nullptr, ""},
        {"add_months(to_date('2024-02-29'), 1)", "31/03/2024", nullptr, nullptr, "last day stays last day"},
        {"last_day(to_date('2024-02-10'))", "29/02/2024", nullptr, nullptr, ""},
        {"to_date('2024-01-31') + 1", "01/02/2024", "2025", nullptr,
         "embedded: a date is text there, + is arithmetic on its year; no statement of the library adds days"},
        {"to_date('2024-03-01') - to_date('2024-02-01')", "29", "0", nullptr,
         "server: the interval comes back as days"},
        {"to_date('2024-01-31 18:00:00') - to_date('2024-01-31')", "0.75", "0", nullptr, ""},
        // Conversions between numbers and text
        {"case when 1 = '1' then 'y' else 'n' end", "y", "n", nullptr,
         "embedded: a number never equals a text (bind numbers as numbers)"},
        {"case when 10 > '9' then 'number' else 'text' end", "number", "text", nullptr, "same"},
        {"cast(2.5 as number) || cast(7 as varchar2(3))", "2.57", nullptr, nullptr, "Oracle's type names"},
        {"to_char(12, '9999')", "   12", nullptr, nullptr, "a blank for the sign"},
        {"to_char(0.5, '9.9')", "  .5", nullptr, nullptr, ""},
        {"to_char(-0.5, '0.9')", "-0.5", nullptr, nullptr, ""},
        {"to_char(to_date('2024-01-05'), 'dd/mm/yyyy hh24:mi:ss')", "05/01/2024 00:00:00", nullptr, nullptr, ""},
    };
    for (const ChosenCase &c : cases) {
        // Only nullptr falls back to Oracle's result. An empty string is an expectation of its
        // own, so the test is on the pointer and not on the text.
        const char *chosen = postgres() ? c.postgres : c.sqlite;
        const QString expected = QString::fromUtf8(chosen ? chosen : c.oracle);
        QString got;
        try {
            // value(0) gives an empty text when there is no row. No case in this table expects an
            // empty text, so a missing row still fails.
            got = rows(u"select "_s + QString::fromUtf8(c.expression) + u" v from dual"_s).value(0);
        } catch (const db::Error &e) {
            got = e.message();
        }
        EXPECT_EQ(got, expected) << c.expression << " (" << c.why << ")";
    }
}

// What the library reads back: field types, names and empty texts.
TEST_P(OracleSemantics, FieldTypesAndEmptyTexts)
{
    // One column each for the kinds that must be told apart: a whole number, a text and a decimal
    // with a fixed scale.
    run({u"create table t (id integer, nome varchar(20), valor numeric(12,2))"_s});
    db::Query insert;
    insert.setSql(u"insert into t (id, nome, valor) values (:id, :nome, :valor)"_s);
    insert.paramByName(u"id"_s).setAsInteger(1);
    insert.paramByName(u"nome"_s).setAsString(QString());   // '' is NULL
    insert.paramByName(u"valor"_s).setAsFloat(2.5);
    insert.execSql();
    // Proves that the empty text was stored as NULL and not as a zero-length string, for which IS
    // NULL would be false on both backends.
    EXPECT_EQ(rows(u"select count(*) from t where nome is null"_s), QStringList{u"1"_s});

    // Whole-number columns are integers; every other number (counts and sums
    // included) is a NUMBER, a float field; dates are date-times.
    db::Query q;
    // Grouping by the three plain columns gives a single row. It mixes table columns with computed
    // ones, for which the backend has no declared column type to report.
    q.setSql(u"select id, valor, count(*) n, sum(id) s, 5/2 q, nome, sysdate d, user u from t group by id, valor, nome"_s);
    q.open();
    std::vector<db::FieldType> types;
    for (int i = 0; i < q.fieldCount(); ++i)
        types.push_back(q.field(i).dataType());
    using enum db::FieldType;
    // The order follows the select list. sum(id) is Float although id itself is Integer, since an
    // aggregate is a NUMBER without a declared whole-number type.
    EXPECT_EQ(types, (std::vector<db::FieldType>{Integer, Float, Float, Float, Float, String, DateTime, String}));
    EXPECT_EQ(q.field(7).asString(), u"TESTER"_s) << "USER is upper case";
}

// Oracle commits nothing by itself: here every statement commits on its own
// (the library writes only its scratch lists). A block is all or nothing, a
// failed statement leaves the connection usable, and ROLLBACK undoes nothing
// already done.
TEST_P(OracleSemantics, EveryStatementCommitsAndAFailedBlockLeavesNothing)
{
    // The primary key on the value 1 is what makes the second insert of the block fail later on.
    run({u"create table t (id integer primary key)"_s, u"insert into t values (1)"_s});
    // Turns a statement into its error message, or an empty text when it succeeds, so that success
    // and failure can be checked in one expression.
    const auto fails = [this](const QString &sql) {
        try {
            run({sql});
        } catch (const db::Error &e) {
            return e.message();
        }
        return QString();
    };
    // The first insert of the block is valid and the second repeats the key 1, so the failure
    // comes after a change was made. Only the start of the message is compared, as the backends
    // name the violated constraint differently.
    EXPECT_TRUE(fails(u"BEGIN insert into t values (2); insert into t values (1); END;"_s).startsWith(u"ORA-00001"_s));
    EXPECT_EQ(rows(u"select id from t order by id"_s), QStringList{u"1"_s}) << "the block left nothing";
    EXPECT_EQ(fails(u"insert into t values (3)"_s), QString()) << "usable after the error";
    // No transaction is open at this point. The statement must be accepted without an error and
    // must leave row 3, which was committed on its own.
    run({u"rollback"_s});
    EXPECT_EQ(rows(u"select id from t order by id"_s), (QStringList{u"1"_s, u"3"_s}));
}

// Oracle refuses a quoted name that is not spelt as stored ("codigo" for
// CODIGO); both backends find the column, as their names ignore case.
TEST_P(OracleSemantics, QuotedLowerCaseNameFindsTheColumn)
{
    // PostgreSQL folds unquoted names to lower case when it stores them, so by its own rules
    // "codigo" would match and "CODIGO" would not. Checking both spellings covers that difference.
    run({u"create table t (codigo integer)"_s, u"insert into t values (7)"_s});
    EXPECT_EQ(rows(u"select \"codigo\" from t"_s), QStringList{u"7"_s});
    EXPECT_EQ(rows(u"select \"CODIGO\" from t"_s), QStringList{u"7"_s});
}

// Errors carry Oracle's codes on both backends; where a backend words the
// object differently, or does not check at all, the case says so.
TEST_P(OracleSemantics, ErrorsCarryOracleCodes)
{
    // Row 6 points to row 1 as its parent. This makes the deletion of row 1 fail with ORA-02292,
    // and the existing key 1 makes the duplicate insert fail.
    run({u"create table t (id integer primary key, nome varchar(3) not null, pai integer references t(id))"_s,
         u"insert into t values (1, 'a', null)"_s, u"insert into t values (6, 'f', 1)"_s});
    // The cases run in order on the same table, and a statement that succeeds leaves its row: on
    // SQLite the insert of 'abcd' stays as row 3. Each insert that is not meant as a duplicate
    // therefore uses an id of its own; keep that when adding cases.
    const ChosenCase cases[] = {
        {"insert into t values (1, 'b', null)", "ORA-00001: unique constraint (SCHEMA.CONSTRAINT) violated",
         "ORA-00001: unique constraint (T.ID) violated", "ORA-00001: unique constraint (TESTER.T_PKEY) violated",
         "the object: table and column on SQLite, schema and constraint (Oracle's form) on PostgreSQL"},
        {"insert into t (id, nome) values (2, null)", "ORA-01400: cannot insert NULL into (\"SCHEMA\".\"T\".\"NOME\")",
         "ORA-01400: cannot insert NULL into (\"T\".\"NOME\")",
         "ORA-01400: cannot insert NULL into (\"TESTER\".\"T\".\"NOME\")", "SQLite names no schema"},
        {"insert into t values (4, 'b', 99)", "ORA-02291: integrity constraint violated - parent key not found",
         nullptr, nullptr, ""},
        {"delete t where id = 1", "ORA-02292: integrity constraint violated - child record found", nullptr,
         nullptr, ""},
        {"delete t where id = 99", "", nullptr, nullptr, "nothing deleted is no error"},
        {"insert into t values (3, 'abcd', null)", "ORA-12899: value too large for column", "", nullptr,
         "SQLite does not check a text's declared length"},
        {"select nome from t where id = 'x'", "ORA-01722: invalid number", "", nullptr,
         "SQLite compares a number with a text as unequal"},
        {"insert into t values (5)", "ORA-00947: not enough values",
         "ORA-00600: internal error code, arguments: [1], [table t has 3 columns but 1 values were supplied]",
         "ORA-01400: cannot insert NULL into (\"TESTER\".\"T\".\"NOME\")",
         "PostgreSQL fills the columns left out with their defaults: name the columns of an INSERT"},
        {"select count(*) from t group by nome having x = 1", "ORA-00904: \"X\": invalid identifier", nullptr,
         nullptr, ""},
    };
    for (const ChosenCase &c : cases) {
        const char *chosen = postgres() ? c.postgres : c.sqlite;
        // Stays empty when the statement raises no error, which is what an expected "" stands for.
        // A null QString compares equal to an empty one.
        QString got;
        try {
            // run() gives no rows back to the test, so for the SELECT cases only the presence or
            // absence of an error is checked.
            run({QString::fromUtf8(c.expression)});
        } catch (const db::Error &e) {
            got = e.message();
        }
        EXPECT_EQ(got, QString::fromUtf8(chosen ? chosen : c.oracle)) << c.expression << " (" << c.why << ")";
    }
    // A syntax error is ORA-00900 with the backend's own words.
    try {
        run({u"selec 1 from dual"_s});
        ADD_FAILURE() << "no error";
    } catch (const db::Error &e) {
        EXPECT_EQ(e.oraCode(), 900);
        // Each backend words a syntax error in its own way, so the check asks only that the
        // offending word is named.
        EXPECT_TRUE(e.message().contains(u"selec"_s)) << e.message().toStdString();
    }
}

// A TEST_P body runs only for the parameters it is instantiated with, so this line is what puts
// the tests above on the two backends.
NORDA_INSTANTIATE_ON_BOTH_BACKENDS(OracleSemantics);

} // namespace
