/*
 * Builds the WHERE line of a search from a column, a comparison name and the typed word.
 * conditionLine applies one case mode to both column and word, because Upper("c") would not equal
 * a lower-case word. For example Upper, Nome, Iniciado and " ana " give WHERE Upper("Nome") LIKE
 * 'ANA%'.
 */
#include "lookup/searchcondition.h"

using namespace Qt::StringLiterals;

namespace lookup {

QString quoteIdentifier(const QString &name)
{
    QString inner = name;
    inner.replace(u'"', u"\"\""_s);
    return u'"' + inner + u'"';
}

QString quoteLiteral(const QString &value)
{
    QString inner = value;
    inner.replace(u'\'', u"''"_s);
    return u'\'' + inner + u'\'';
}

QString predicate(const QString &comparison, const QString &value)
{
    const QString v = value.trimmed();
    // An empty word gives LIKE '%%', which matches every non-null text.
    if (comparison == u"Contendo")
        return u"LIKE "_s + quoteLiteral(u'%' + v + u'%');
    if (comparison == u"Iniciado")
        return u"LIKE "_s + quoteLiteral(v + u'%');
    if (comparison == u"Finalizado")
        return u"LIKE "_s + quoteLiteral(u'%' + v);
    // The comparison enters the SQL as it stands, so it must be an operator. The value is quoted
    // even when it is a number: = '10'.
    return comparison + u' ' + quoteLiteral(v);
}

QString columnExpression(CaseMode mode, const QString &column)
{
    switch (mode) {
    case CaseMode::Upper:
        return u"Upper("_s + quoteIdentifier(column) + u')';
    case CaseMode::Lower:
        return u"Lower("_s + quoteIdentifier(column) + u')';
    case CaseMode::Exact:
        break;
    }
    return quoteIdentifier(column);
}

QString caseAdjusted(CaseMode mode, const QString &word)
{
    switch (mode) {
    case CaseMode::Upper:
        return word.toUpper();
    case CaseMode::Lower:
        return word.toLower();
    case CaseMode::Exact:
        break;
    }
    return word;
}

QString conditionLine(CaseMode mode, const QString &column, const QString &comparison,
                      const QString &word)
{
    return u"WHERE "_s + columnExpression(mode, column) + u' '
        + predicate(comparison, caseAdjusted(mode, word));
}

} // namespace lookup
