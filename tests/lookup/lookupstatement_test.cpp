// The text that the lookups build: comparisons, column expressions, the
// wrapped statement's markers and the oldest dialog's sort rewrite.
#include "lookup/searchcondition.h"
#include "lookup/sortclauserewrite.h"
#include "lookup/wrappedstatement.h"
#include "qstringprinter.h"
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace lookup;

TEST(Predicado, BuildsEachComparisonWithASafeLiteral)
{
    struct Case {
        QString comparison, value, expected;
    };
    const Case cases[] = {
        {u"Contendo"_s, u"  alcatra "_s, u"LIKE '%alcatra%'"_s},
        {u"Iniciado"_s, u"ALC"_s, u"LIKE 'ALC%'"_s},
        {u"Finalizado"_s, u"ina"_s, u"LIKE '%ina'"_s},
        {u"="_s, u"12"_s, u"= '12'"_s},
        {u"<"_s, u"B"_s, u"< 'B'"_s},
        {u"<>"_s, u" x "_s, u"<> 'x'"_s},
        {u"contendo"_s, u"x"_s, u"contendo 'x'"_s},   // names compare exactly
        {u"Contendo"_s, u""_s, u"LIKE '%%'"_s},
        // Quotes doubled: the word cannot close the literal.
        {u"="_s, u"D'Ouro' OR 1=1 --"_s, u"= 'D''Ouro'' OR 1=1 --'"_s},
        {u"Contendo"_s, u"'; DROP TABLE x; --"_s, u"LIKE '%''; DROP TABLE x; --%'"_s},
        // Wildcards typed by the user stay wildcards, inside the literal.
        {u"Contendo"_s, u"50%"_s, u"LIKE '%50%%'"_s},
        {u"Iniciado"_s, u"Lote_7"_s, u"LIKE 'Lote_7%'"_s},
        {u"Finalizado"_s, u"a\\b_"_s, u"LIKE '%a\\b_'"_s},
        {u"Contendo"_s, u"%'_"_s, u"LIKE '%%''_%'"_s},
        {u"="_s, u"50%"_s, u"= '50%'"_s},
    };
    for (const Case &c : cases)
        EXPECT_EQ(predicate(c.comparison, c.value), c.expected) << c.comparison.toStdString()
                                                                << " " << c.value.toStdString();
}

TEST(Predicado, ConditionLineFollowsTheCaseButton)
{
    struct Case {
        CaseMode mode;
        QString column, word, expected;
    };
    const Case cases[] = {
        {CaseMode::Upper, u"Nome"_s, u"ção"_s, u"WHERE Upper(\"Nome\") LIKE '%ÇÃO%'"_s},
        {CaseMode::Lower, u"Nome"_s, u"AÇÃO"_s, u"WHERE Lower(\"Nome\") LIKE '%ação%'"_s},
        {CaseMode::Exact, u"Nome"_s, u"MiX"_s, u"WHERE \"Nome\" LIKE '%MiX%'"_s},
        {CaseMode::Exact, u"Diz \"Oi\""_s, u"x"_s, u"WHERE \"Diz \"\"Oi\"\"\" LIKE '%x%'"_s},
    };
    for (const Case &c : cases)
        EXPECT_EQ(conditionLine(c.mode, c.column, u"Contendo"_s, c.word), c.expected);
}

TEST(WrappedStatement, ConditionAndSortReplaceOnlyTheirOwnLines)
{
    WrappedStatement s;
    s.reset(u"SELECT * FROM ("_s, u"select 1 a\nfrom dual"_s, u")"_s);
    const QStringList fresh{u"SELECT * FROM ("_s, u"select 1 a\nfrom dual"_s, u")"_s,
                            u"/* Clausula WHERE */"_s, u"/* Clausula ORDER BY */"_s};
    EXPECT_EQ(s.lines(), fresh);

    s.setSortColumn(u"Nome"_s);
    s.setCondition({u"WHERE x = '1'"_s});
    s.setCondition({u"WHERE x = '2'"_s});   // the second search replaces the first
    EXPECT_EQ(s.lines().mid(3), (QStringList{u"/* Clausula WHERE */"_s, u"WHERE x = '2'"_s,
                                             u"/* Clausula ORDER BY */"_s,
                                             u"ORDER BY \"Nome\""_s}));
    s.setSortColumn(u"Say \"hi\""_s);   // a new sort keeps the condition
    EXPECT_EQ(s.lines().mid(3), (QStringList{u"/* Clausula WHERE */"_s, u"WHERE x = '2'"_s,
                                             u"/* Clausula ORDER BY */"_s,
                                             u"ORDER BY \"Say \"\"hi\"\"\""_s}));
}

TEST(WrappedStatement, MarkersInsideTheCallersSqlDoNotConfuseTheEdits)
{
    // The last line holding a marker counts, so a caller's own copy is left alone.
    WrappedStatement s;
    const QString sql = u"select 1 a from dual /* Clausula WHERE */ /* Clausula ORDER BY */"_s;
    s.reset(u"SELECT * FROM ("_s, sql, u")"_s);
    s.setCondition({u"WHERE \"A\" = '1'"_s});
    s.setSortColumn(u"A"_s);
    EXPECT_EQ(s.lines(), (QStringList{u"SELECT * FROM ("_s, sql, u")"_s, u"/* Clausula WHERE */"_s,
                                      u"WHERE \"A\" = '1'"_s, u"/* Clausula ORDER BY */"_s,
                                      u"ORDER BY \"A\""_s}));
}

TEST(RewriteSortClause, TogglesAndKeepsTheCondition)
{
    struct Case {
        QString statement, column, expected;
    };
    const Case cases[] = {
        {u"select a from t\n"_s, u"A"_s, u"select a from t\n order by \"A\" ASC /* ORDER ASC */"_s},
        {u"select a from t\nwhere a like :WordSearch\n"_s, u"A"_s,
         u"select a from t\n where a like :WordSearch order by \"A\" ASC /* ORDER ASC */"_s},
        // another title starts ascending
        {u"select a from t\n order by \"A\" ASC /* ORDER ASC */\n"_s, u"B"_s,
         u"select a from t\n  order by \"B\" ASC /* ORDER ASC */"_s},
        // an old sort clause that is exactly the clicked column: no sort at all
        {u"select a from t\nORDER BY \"A\"\n"_s, u"A"_s, u"select a from t\n"_s},
        {u"select a from t\nWHERE a > 1\nORDER BY a\n"_s, u"A"_s,
         u"select a from t\n where a > 1 order by \"A\" ASC /* ORDER ASC */"_s},
        {u"select a from t\n"_s, u"Say \"hi\""_s,
         u"select a from t\n order by \"Say \"\"hi\"\"\" ASC /* ORDER ASC */"_s},
    };
    for (const Case &c : cases)
        EXPECT_EQ(rewriteSortClause(c.statement, c.column), c.expected) << c.statement.toStdString();
    // A sorted subquery before the condition: not rebuilt, rather than losing the condition.
    EXPECT_EQ(rewriteSortClause(u"select * from (select a from t order by a) where a > 1\n"_s, u"A"_s),
              std::nullopt);
}

TEST(RewriteSortClause, RepeatedClicksGoAscendingDescendingAscending)
{
    // The dialog feeds each result back as one line followed by a line break.
    QString statement = u"select a, b from t\nwhere a like :WordSearch and b = :b\n"_s;
    const char *expected[] = {" ASC /* ORDER ASC */", " DESC /* ORDER DESC */",
                              " ASC /* ORDER ASC */"};
    for (const char *direction : expected) {
        statement = rewriteSortClause(statement, u"B"_s).value_or(QString()) + u'\n';
        EXPECT_TRUE(statement.endsWith(u"order by \"B\""_s + QLatin1StringView(direction) + u'\n'))
            << statement.toStdString();
        EXPECT_EQ(statement.count(u"where a like :WordSearch and b = :b"_s), 1);
        EXPECT_EQ(statement.count(u"order by"_s), 1);
    }
}
