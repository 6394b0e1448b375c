/*
 * Checks how InserirClausulaIn stores one value as one row of norda.clausula_in under a list key,
 * and how LimparClausulaIn empties a list. The routines take no database argument, so the fixture
 * sets up the module and its adopted connection first. Rows are read back by a query without a
 * database name, while counts and the change counter come from the host's side of the same
 * connection.
 */
#include "data_fixture.h"

#include <data/clausula_in.h>
#include <data/currency.h>

#include <QStringList>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class ClausulaIn : public DataFixture {
protected:
    // The row of list `chave`: which value columns are filled, and their values.
    struct Row {
        QVariant numero, data, caracter;
    };
    // Turns a NULL column into an invalid QVariant, so that isValid() tells a filled column from
    // an empty one. A row count other than one is recorded as a failure, but the reading goes on.
    Row onlyRow(int chave)
    {
        db::Query q;
        q.setSql(u"select numero, data, caracter from norda.clausula_in where chave = :chave"_s);
        q.paramByName(u"chave"_s).setAsInteger(chave);
        q.open();
        EXPECT_EQ(q.recordCount(), 1) << "list " << chave;
        auto value = [&q](const char16_t *name) {
            const db::Field &f = q.fieldByName(QString::fromUtf16(name));
            return f.isNull() ? QVariant() : f.value();
        };
        return {value(u"NUMERO"), value(u"DATA"), value(u"CARACTER")};
    }
};

TEST_F(ClausulaIn, EachKindGoesToItsColumnAsText)
{
    // The values double as indices into the filled array below, so their order has to match
    // numero, data, caracter.
    enum Column { Numero, Data, Caracter };
    struct Case {
        QVariant value;
        Column column;
        QVariant stored;
    };
    // The type picks the column: short, int, uchar, float, double and Currency go to numero. A
    // QDate is stored as that day at 00:00:00, and a QByteArray as text.
    const Case cases[] = {
        {QVariant::fromValue<short>(-7), Numero, -7.0},
        {QVariant(123456), Numero, 123456.0},
        {QVariant::fromValue<uchar>(200), Numero, 200.0},
        {QVariant(2.5f), Numero, 2.5},
        {QVariant(1234.75), Numero, 1234.75},
        {QVariant::fromValue(data::Currency::fromUnits(12.3456)), Numero, 12.3456},
        {QVariant(QDateTime(QDate(2024, 1, 5), QTime(0, 0))), Data, QDateTime(QDate(2024, 1, 5), QTime(0, 0))},
        {QVariant(QDate(2024, 2, 29)), Data, QDateTime(QDate(2024, 2, 29), QTime(0, 0))},
        {QVariant(QDateTime(QDate(2024, 12, 25), QTime(8, 30, 15))), Data,
         QDateTime(QDate(2024, 12, 25), QTime(8, 30, 15))},
        {QVariant(u"ação 'x'"_s), Caracter, u"ação 'x'"_s},
        {QVariant(QByteArray("ABC")), Caracter, u"ABC"_s},
    };
    // Each case gets its own key, 101 for the first and 111 for the last, so that onlyRow can
    // insist on a single row.
    int chave = 100;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value.typeName());
        ++chave;
        InserirClausulaIn(chave, c.value);
        const Row row = onlyRow(chave);
        const QVariant filled[] = {row.numero, row.data, row.caracter};
        for (int column = Numero; column <= Caracter; ++column) {
            // The two columns that the case doesn't name have to be NULL.
            if (column != c.column) {
                EXPECT_FALSE(filled[column].isValid()) << "column " << column;
                continue;
            }
            if (c.column == Numero)
                EXPECT_DOUBLE_EQ(filled[column].toDouble(), c.stored.toDouble());
            else if (c.column == Data)
                EXPECT_EQ(filled[column].toDateTime(), c.stored.toDateTime());
            else
                EXPECT_EQ(filled[column].toString(), c.stored.toString());
        }
    }
}

TEST_F(ClausulaIn, UnsupportedKindsAreRejectedBeforeAnyStatement)
{
    QObject object;
    // The type decides, not the value: a 5 as qint64, uint or ushort is refused, although it would
    // fit an accepted int.
    const QVariant rejected[] = {
        QVariant(),
        QVariant::fromValue(nullptr),
        QVariant(true),
        QVariant::fromValue<qint64>(5),
        QVariant::fromValue<quint64>(5),
        QVariant::fromValue<long>(5),
        QVariant::fromValue<signed char>(5),
        QVariant::fromValue<ushort>(5),
        QVariant::fromValue<uint>(5u),
        QVariant(QStringList{u"a"_s}),
        QVariant(QVariantList{1, 2}),
        QVariant::fromValue(&object),
        QVariant(QTime(10, 0)),
    };
    // The counter covers the whole session, so an equal value afterwards shows more than an empty
    // table does: no row was written and removed again either.
    const int changesBefore = totalChanges();
    for (const QVariant &value : rejected) {
        SCOPED_TRACE(value.typeName() ? value.typeName() : "invalid");
        try {
            InserirClausulaIn(7, value);
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error &error) {
            EXPECT_STREQ(error.what(), "Tipo de dado inválido!");
        }
    }
    EXPECT_EQ(totalChanges(), changesBefore);
    EXPECT_EQ(count(u"select count(*) from norda.clausula_in"_s), 0);
}

TEST_F(ClausulaIn, ListsAreDeletedWholeAndRefilledByKey)
{
    LimparClausulaIn(10);   // nothing there yet: fine
    for (const QString &team : {u"1"_s, u"2"_s})
        InserirClausulaIn(10, team);
    InserirClausulaIn(11, QVariant(1));
    InserirClausulaIn(10, u"3"_s);   // no delete first: added to the old list
    EXPECT_EQ(count(u"select count(*) from norda.clausula_in c where c.chave = 10"_s), 3);

    // Removes all three rows of key 10; the row of key 11 shows that other lists stay.
    LimparClausulaIn(10);
    EXPECT_EQ(count(u"select count(*) from norda.clausula_in c where c.chave = 10"_s), 0);
    EXPECT_EQ(count(u"select count(*) from norda.clausula_in c where c.chave = 11"_s), 1);
    // The number list as a query reads it.
    EXPECT_EQ(count(u"select count(*) from norda_fis.empresa e where e.codigo_empresa in "
                    u"(select c.numero from norda.clausula_in c where c.chave = 11)"_s),
              1);
}

} // namespace
