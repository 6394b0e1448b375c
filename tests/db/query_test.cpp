// Queries: parameters, typed fields, display texts, lazy fetching, blocks.
#include "db/database.h"
#include "db/error.h"
#include "db/query.h"
#include "db/server.h"
#include "db/session.h"
#include "nordadb.h"
#include "scratch_database.h"
#include <QLocale>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Exercises db::Query from end to end on a scratch SQLite file: binding parameters, typing and
// displaying fields, moving through rows, fetching in portions and running blocks. Each test
// starts from the same three orders, which SetUp writes before it points a db::Database at the
// file; TearDown undoes this in reverse. Tests set the text, bind by name, open or execute, then
// read the fields, often through column(). The last test puts a server extension in place to check
// which words reach error messages.
class QueryTest : public ScratchDatabase {
protected:
    void SetUp() override
    {
        ScratchDatabase::SetUp();
        // Company 1 has two orders and company 2 has one. The rows differ on purpose: one date at
        // midnight, one with a time and one NULL, and only 'dois' has bytes in foto.
        run({u"create table orders (codigo_empresa integer, descricao text, valor number, data date, foto blob)"_s,
             u"insert into orders values (1, 'um', 2.5, '2024-01-31 00:00:00', null), "
             u"(1, 'dois', 1234567.25, '2024-01-31 10:20:30', x'0102'), (2, 'três', 7, null, null)"_s});
        database = std::make_unique<db::Database>(u"Data_Base"_s);
        database->setParams({u"SERVER NAME="_s + file(), u"USER NAME=tester"_s});
    }
    // The database object goes first, before the base class tears down the scratch file it refers
    // to. The locale is put back because it is shared by the whole process, and one test switches
    // it to Brazilian Portuguese.
    void TearDown() override
    {
        database.reset();
        QLocale::setDefault(QLocale::c());
        ScratchDatabase::TearDown();
    }

    QStringList column(db::Query &q, int index = 0)
    {
        QStringList out;
        // Starts with first(), so it returns the whole column wherever the query stood before, and
        // it leaves the query at eof. Callers that need a current row must move again.
        for (q.first(); !q.eof(); q.next())
            out << (q.field(index).isNull() ? u"<null>"_s : q.field(index).asString());
        return out;
    }

    std::unique_ptr<db::Database> database;
};

TEST_F(QueryTest, OneNameInAnyCaseIsOneParameter)
{
    db::Query q;
    // The text mentions codigo_empresa three times in three spellings and :1 once, which makes two
    // parameters. A name may be a plain number.
    q.setSql({u"select descricao from orders"_s, u"where codigo_empresa = :codigo_empresa"_s,
              u"  and :CODIGO_EMPRESA = :Codigo_Empresa and :1 = 'x' order by descricao"_s});
    ASSERT_EQ(q.params().size(), 2u);
    q.paramByName(u"Codigo_empresa"_s).setAsFloat(1);
    q.paramByName(u"1"_s).setAsString(u"x"_s);
    q.open();
    // Company 1 has 'um' and 'dois', returned in alphabetical order. One assignment under yet
    // another spelling has to reach all three places.
    EXPECT_EQ(column(q), (QStringList{u"dois"_s, u"um"_s}));

    // Changing the text keeps the values of the names that stay.
    q.setSql(u"select count(*) n from orders where codigo_empresa = :CODIGO_EMPRESA or :novo is not null"_s);
    // The value 1 was bound before the text changed and is still there under the new spelling,
    // without being set again.
    EXPECT_EQ(q.paramByName(u"codigo_empresa"_s).asFloat(), 1.0);
    EXPECT_FALSE(q.paramByName(u"novo"_s).isBound());   // unbound binds NULL
    q.open();
    // :novo was left unbound, so ":novo is not null" is false and only the two orders of company 1
    // count. Were it anything but NULL, all three rows would match.
    EXPECT_EQ(q.field(0).asInteger(), 2);
    EXPECT_THROW(q.paramByName(u"nope"_s), db::Error);
}

TEST_F(QueryTest, ValuesAreOnlyEverData)
{
    // Holds a closing quote, a second statement, a comment mark and both kinds of quotes, so
    // pasting it into the SQL text at any point would change the statement.
    const QString hostile = u"x'); delete from orders; -- it's \"data\""_s;
    db::Query insert;
    insert.setSql(u"insert into orders (codigo_empresa, descricao) values (:c, :d)"_s);
    insert.paramByName(u"c"_s).setAsInteger(9);
    insert.paramByName(u"d"_s).setAsString(hostile);
    insert.execSql();
    EXPECT_EQ(insert.rowsAffected(), 1);

    db::Query q;
    q.setSql(u"select descricao from orders where descricao = :d or codigo_empresa = :e"_s);
    q.paramByName(u"d"_s).setAsString(hostile);
    // Compared with an integer column this text equals no number, so the second condition matches
    // nothing and only the row with the stored text comes back.
    q.paramByName(u"e"_s).setAsString(u"0 or 1=1"_s);
    q.open();
    EXPECT_EQ(column(q), QStringList{hostile});
    q.setSql(u"select count(*) from orders"_s);
    q.open();
    // Three orders from SetUp and the inserted one make four, which shows that the DELETE inside
    // the text did not run.
    EXPECT_EQ(q.field(0).asInteger(), 4);

    // '' binds as NULL, as Oracle stores it.
    insert.paramByName(u"d"_s).setAsString(QString());
    insert.execSql();
    q.setSql(u"select count(*) from orders where descricao is null"_s);
    q.open();
    EXPECT_EQ(q.field(0).asInteger(), 1);
}

TEST_F(QueryTest, FieldsAreTypedLikeOracle)
{
    db::Query q;
    // Mixes table columns with computed ones. The order puts 'dois' first, and the value checks
    // below rely on that row for its time of day and its two bytes.
    q.setSql(u"select o.*, sysdate agora, valor * 2 dobro, 'txt' texto, trunc(data) dia, count(*) over () n "
             u"from orders o order by codigo_empresa, descricao"_s);
    q.open();
    const struct {
        const char *name;
        db::FieldType type;
    } expected[] = {{"CODIGO_EMPRESA", db::FieldType::Integer}, {"DESCRICAO", db::FieldType::String},
                    {"VALOR", db::FieldType::Float},           {"DATA", db::FieldType::DateTime},
                    {"FOTO", db::FieldType::Blob},             {"AGORA", db::FieldType::DateTime},
                    {"DOBRO", db::FieldType::Float},           {"TEXTO", db::FieldType::String},
                    {"DIA", db::FieldType::DateTime},          {"N", db::FieldType::Float}};
    // ASSERT stops the test here on a mismatch, as the loop below indexes expected by the field
    // count and would read past its end.
    ASSERT_EQ(q.fieldCount(), int(std::size(expected)));
    for (int i = 0; i < q.fieldCount(); ++i) {
        EXPECT_EQ(q.field(i).fieldName(), QString::fromLatin1(expected[i].name));
        EXPECT_EQ(q.field(i).dataType(), expected[i].type) << expected[i].name;
    }
    EXPECT_EQ(q.fieldByName(u"valor"_s).value().typeId(), QMetaType::Double);
    EXPECT_EQ(q.fieldByName(u"data"_s).asDateTime(), QDateTime(QDate(2024, 1, 31), QTime(10, 20, 30)));
    // The clock moves on between the statement and this check, so a difference of up to five
    // seconds in either direction is accepted.
    EXPECT_LE(std::abs(q.fieldByName(u"agora"_s).asDateTime().secsTo(QDateTime::currentDateTime())), 5);
    EXPECT_EQ(q.fieldByName(u"foto"_s).asBytes(), QByteArray("\x01\x02", 2));
    EXPECT_THROW(q.fieldByName(u"missing"_s), db::Error);
}

// Sums and products of decimal numbers come out as the decimals they stand
// for, without the binary noise of floating-point arithmetic.
TEST_F(QueryTest, NumbersAreTheDecimalsTheyStandFor)
{
    run({u"create table parcelas (grupo integer, valor number(15,2))"_s,
         u"insert into parcelas values (1, 0.1), (1, 0.2), (2, 100000.7), (2, 254910.51), (2, -0.0), "
         u"(3, 123456789012.34), (3, 0.01)"_s});
    db::Query q;
    // Dividing two whole numbers must give 0.333333333333333 and not 0, and the product of two
    // 1e300 is beyond a double's range and must arrive as infinity.
    q.setSql(u"select grupo, sum(valor) total, sum(valor) * 3 triplo, 1 / 3 terco, 1e300 * 1e300 infinito "
             u"from parcelas group by grupo order by grupo"_s);
    q.open();
    // Added as doubles, 0.1 + 0.2 is 0.30000000000000004. Group 2 is 100000.7 + 254910.51 =
    // 354911.21, tripled 1064733.63, and group 3 needs 14 digits for its total.
    const struct {
        double total, triplo;
        const char *text;
    } expected[] = {{0.3, 0.9, "0.3"}, {354911.21, 1064733.63, "354911.21"}, {123456789012.35, 370370367037.05, "123456789012.35"}};
    for (const auto &e : expected) {
        ASSERT_FALSE(q.eof());
        // Compared for exact equality on purpose: a tolerance would hide the very noise this test
        // looks for.
        EXPECT_EQ(q.fieldByName(u"total"_s).asFloat(), e.total);
        EXPECT_EQ(q.fieldByName(u"triplo"_s).asFloat(), e.triplo);
        EXPECT_EQ(q.fieldByName(u"total"_s).displayText(), QString::fromLatin1(e.text));
        EXPECT_EQ(q.fieldByName(u"terco"_s).asFloat(), 0.333333333333333);
        EXPECT_TRUE(std::isinf(q.fieldByName(u"infinito"_s).asFloat()));
        q.next();
    }
}

// A sum of many amounts is the decimal sum, where adding binary fractions one
// by one drifts into the 15th digit (0.1 added 100,000 times: 10000.0000000188).
TEST_F(QueryTest, SumsOfManyAmountsAreExact)
{
    // The recursive query counts k from 1 to 100000, so each row has the amount 0.1 and its own
    // number in inteiro.
    run({u"create table lancamentos (k integer, valor number(15,2), inteiro integer)"_s,
         u"insert into lancamentos with recursive n(k) as (select 1 union all select k + 1 from n where k < 100000) "
         u"select k, 0.1, k from n"_s});
    db::Query q;
    // Over 99998 rows the total is 99998 x 0.1 = 9999.8, and the products are 99998 x 0.777 =
    // 77698.446. The CASE condition excludes exactly the rows that WHERE keeps, so estouro sums
    // nothing but NULLs and is NULL.
    q.setSql(u"select sum(valor) total, sum(inteiro) inteiros, sum(valor * 7.77) produtos, "
             u"sum(case when k > 99998 then 9223372036854775807 end) estouro from lancamentos where k <= 99998"_s);
    q.open();
    EXPECT_EQ(q.fieldByName(u"total"_s).asFloat(), 9999.8);
    // The sum of 1 to n is n(n+1)/2. It is worked out in qint64 because 99998 x 99999 does not fit
    // 32 bits, and the field's value must be a whole number too, not a double.
    EXPECT_EQ(q.fieldByName(u"inteiros"_s).value(), QVariant(qint64(99998) * 99999 / 2));
    EXPECT_EQ(q.fieldByName(u"produtos"_s).asFloat(), 77698.446);
    EXPECT_TRUE(q.fieldByName(u"estouro"_s).isNull());

    q.setSql(u"select sum(inteiro) from lancamentos where k > 99998 or inteiro = 1"_s);
    q.open();
    EXPECT_EQ(q.field(0).value(), QVariant(qint64(1 + 99999 + 100000)));
    // Two times the largest 64-bit integer cannot be represented. The overflow has to surface as
    // an error when the query opens, not as a wrapped or rounded total.
    q.setSql(u"select sum(9223372036854775807) from lancamentos where k <= 2"_s);
    EXPECT_THROW(q.open(), db::Error);

    // as a window function too
    q.setSql(u"select sum(valor) over (order by k rows between 2 preceding and current row) s "
             u"from lancamentos where k <= 4 order by k"_s);
    q.open();
    // The frame holds at most three rows, so the sums are 0.1, 0.2, 0.3 and 0.3. For the fourth
    // row the first amount must leave the running sum again, and that subtraction must not bring
    // in noise either.
    EXPECT_EQ(column(q), (QStringList{u"0.1"_s, u"0.2"_s, u"0.3"_s, u"0.3"_s}));
}

TEST_F(QueryTest, DisplayTextUsesLocaleDecimalsAndShortDates)
{
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    db::Query q;
    q.setSql(u"select valor, data, codigo_empresa, descricao from orders order by codigo_empresa, descricao"_s);
    q.open();
    QStringList shown;
    for (; !q.eof(); q.next()) {
        QStringList row;
        for (int i = 0; i < q.fieldCount(); ++i)
            row << q.field(i).displayText();
        shown << row.join(u'|');
    }
    // Decimals take the comma but no thousands separators. The order at midnight shows its date
    // alone, the other one date and time, and the NULL date is an empty text.
    EXPECT_EQ(shown, (QStringList{u"1234567,25|31/01/2024 10:20:30|1|dois"_s, u"2,5|31/01/2024|1|um"_s,
                                  u"7||2|três"_s}));
}

TEST_F(QueryTest, NavigatesTheCachedRows)
{
    db::Query q;
    q.setSql(u"select descricao from orders order by codigo_empresa, descricao"_s);
    q.open();
    // Right after open() the query is at the beginning and also on a row. Record numbers count
    // from 1, while valueAt() and setLocalValue() count rows from 0.
    EXPECT_TRUE(q.bof());
    EXPECT_EQ(q.recNo(), 1);
    q.next();
    q.next();
    EXPECT_FALSE(q.eof());
    q.next();   // past the last row: eof, still on the last row
    EXPECT_TRUE(q.eof());
    EXPECT_EQ(q.field(0).asString(), u"três"_s);
    // Passing the end left the query on row 3, so one step back leads to row 2 and not to row 3
    // again.
    q.prior();
    EXPECT_EQ(q.recNo(), 2);
    q.setRecNo(1);
    EXPECT_EQ(q.field(0).asString(), u"dois"_s);
    q.last();
    EXPECT_EQ(q.recNo(), 3);
    q.setLocalValue(0, 0, u"local"_s);
    EXPECT_EQ(q.valueAt(0, 0).asString(), u"local"_s);
    q.setSql(u"select descricao from orders where 1 = 0"_s);
    q.open();
    EXPECT_TRUE(q.isEmpty());
    // Without rows both ends are true at once and the record number is 0, the one case where it is
    // not a valid row.
    EXPECT_TRUE(q.eof() && q.bof());
    EXPECT_EQ(q.recNo(), 0);
}

TEST_F(QueryTest, LargeResultsAreFetchedLazily)
{
    run({u"create table big (n integer, t text)"_s,
         u"insert into big with recursive c(n) as (select 1 union all select n + 1 from c where n < 100000) "
         u"select n, 'row ' || n from c"_s});
    db::Query q;
    q.setSql(u"SELECT * FROM (\nselect n, t from big\n) WHERE n > :m ORDER BY n"_s);
    q.paramByName(u"m"_s).setAsInteger(0);
    q.open();
    // 100000 rows match, but opening may read only a first portion. The bound is loose so that the
    // portion's size can change without touching the test.
    EXPECT_LT(q.fetchedRowCount(), 1000);
    EXPECT_FALSE(q.allFetched());
    // Row indexes start at 0 and n at 1, so index 2500 holds 'row 2501'.
    EXPECT_EQ(q.valueAt(2500, 1).asString(), u"row 2501"_s);   // fetches up to it
    // Counting the records means reading to the end, which is why allFetched() turns true
    // afterwards. The order of these checks matters: asked earlier, recordCount() would spoil the
    // lazy ones.
    EXPECT_EQ(q.recordCount(), 100000);
    EXPECT_TRUE(q.allFetched());
    EXPECT_EQ(q.valueAt(99999, 0).asInteger(), 100000);
}

TEST_F(QueryTest, BlockIsAllOrNothing)
{
    db::Query block;
    // The unknown routine comes last, after an insert and a delete, so there are two changes to
    // undo when it fails.
    block.setSql({u"BEGIN"_s, u"  INSERT INTO orders (codigo_empresa) VALUES (:c);"_s,
                  u"  DELETE orders WHERE codigo_empresa = 2;"_s, u"  no_such_routine(:c);"_s, u"END;"_s});
    block.paramByName(u"c"_s).setAsInteger(5);
    EXPECT_THROW(block.execSql(), db::Error);
    db::Query q;
    q.setSql(u"select count(*) from orders where codigo_empresa in (2, 5)"_s);
    q.open();
    // The one row left is the original order of company 2. Had the block been kept in part, the
    // count would be 2 after the insert alone.
    EXPECT_EQ(q.field(0).asInteger(), 1);   // neither the insert nor the delete stayed

    block.setSql(u"BEGIN INSERT INTO orders (codigo_empresa) VALUES (:c); DELETE orders WHERE codigo_empresa = 2; END;"_s);
    block.paramByName(u"c"_s).setAsInteger(5);
    block.execSql();
    // The count covers the whole block: one row inserted and one deleted.
    EXPECT_EQ(block.rowsAffected(), 2);
    q.open();
    EXPECT_EQ(q.field(0).asInteger(), 1);   // 5 added, 2 gone
    EXPECT_THROW(block.open(), db::Error);  // a block has no rows
}

// A server whose role password is known, to check what errors show.
class RoleServer : public db::ServerExtension {
public:
    void onConnect(db::Connection &) override {}
    void checkRolePassword(db::Connection &, const QString &role, const QString &password) override
    {
        // The message names the role but leaves out the password, so a leak found below must come
        // from another place.
        if (role != u"NORDA_USER"_s || password != u"RIGHTPASSWORD42"_s)
            throw db::Error(u"ORA-01979: missing or invalid password for role '%1'"_s.arg(role), 1979);
    }
};

TEST_F(QueryTest, WrongRolePasswordNeverShows)
{
    RoleServer server;
    db::setServerExtension(&server);
    const QString secret = u"WRONGPW7XQ"_s;
    QStringList errors;
    // Covers the plain form, one with trailing text, a quoted password, the statement inside a
    // block and a different statement with the same clause, since each may fail at a different
    // point with a different message.
    for (const QString &sql : {u"SET ROLE NORDA_USER IDENTIFIED BY "_s + secret,
                               u"set role norda_user identified by "_s + secret + u" junk"_s,
                               u"SET ROLE NORDA_USER IDENTIFIED BY \""_s + secret + u'"',
                               u"BEGIN SET ROLE NORDA_USER IDENTIFIED BY "_s + secret + u"; END;"_s,
                               u"ALTER USER x IDENTIFIED BY "_s + secret}) {
        db::Query q;
        q.setSql(sql);
        try {
            q.execSql();
            ADD_FAILURE() << "accepted";
        } catch (const db::Error &e) {
            errors << e.message();
        }
        try {
            q.open();
        } catch (const db::Error &e) {
            errors << e.message();
        }
        // The same statement is also sent to a connection directly and through the C interface, as
        // both keep their own way of reporting the last error.
        db::Connection *c = db::Session::defaultSession().openConnection(u"sqlite"_s, file(), u"t"_s);
        EXPECT_THROW(c->execute(sql), db::Error);
        errors << c->lastError();
        EXPECT_EQ(nordadb_exec(reinterpret_cast<nordadb_handle *>(c), sql.toUtf8().constData()), -1);
        errors << QString::fromUtf8(nordadb_last_error(reinterpret_cast<nordadb_handle *>(c)));
        db::Session::defaultSession().closeConnection(c);
    }
    // Five statements with four messages each: execSql(), open(), the connection and the C
    // interface. A path that raised no error would make the number smaller and be noticed here.
    ASSERT_EQ(errors.size(), 20);
    for (const QString &e : errors) {
        // Case is ignored because a message may show a word in another case than the statement
        // did.
        EXPECT_FALSE(e.contains(secret, Qt::CaseInsensitive)) << e.toStdString();
        EXPECT_FALSE(e.isEmpty());
    }
    db::Query right;
    // The counterpart to the refusals: with the right password the same statement is accepted, so
    // the errors above do come from the password and not from the statement's form.
    right.setSql(u"SET ROLE NORDA_USER IDENTIFIED BY RIGHTPASSWORD42"_s);
    EXPECT_NO_THROW(right.execSql());
}

} // namespace
