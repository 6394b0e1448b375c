#include "lookup/searchcondition.h"

using namespace Qt::StringLiterals;

namespace lookup {

namespace {

constexpr QChar likeEscape = u'\\';

// Value of a LIKE pattern that matches itself literally; tells whether an
// ESCAPE clause is needed.
QString likeLiteralPart(const QString &value, bool &escaped)
{
    escaped = value.contains(u'%') || value.contains(u'_');
    if (!escaped)
        return value;
    QString out;
    out.reserve(value.size() + 4);
    for (QChar c : value) {
        if (c == u'%' || c == u'_' || c == likeEscape)
            out += likeEscape;
        out += c;
    }
    return out;
}

QString likeComparison(const QString &before, const QString &value, const QString &after)
{
    bool escaped = false;
    const QString part = likeLiteralPart(value, escaped);
    QString text = u"LIKE "_s + quoteLiteral(before + part + after);
    if (escaped)
        text += u" ESCAPE "_s + quoteLiteral(QString(likeEscape));
    return text;
}

} // namespace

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
    if (comparison == u"Contendo")
        return likeComparison(u"%"_s, v, u"%"_s);
    if (comparison == u"Iniciado")
        return likeComparison(QString(), v, u"%"_s);
    if (comparison == u"Finalizado")
        return likeComparison(u"%"_s, v, QString());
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
