/*
 * Toggles the sort of a statement by working on its text. The text is split into base, condition
 * and old sort, then joined again with the condition ahead of the new sort. The direction is
 * remembered in the statement itself, through the comment written behind ASC or DESC.
 */
#include "lookup/sortclauserewrite.h"
#include "lookup/searchcondition.h"

using namespace Qt::StringLiterals;

namespace lookup {

namespace {

QString withoutFinalLineBreak(QString text)
{
    if (text.endsWith(u'\n'))
        text.chop(1);
    return text;
}

} // namespace

std::optional<QString> rewriteSortClause(const QString &statement, const QString &column)
{
    static const QString where = u"where"_s;
    static const QString orderBy = u"order by"_s;
    const qsizetype w = statement.indexOf(where, 0, Qt::CaseInsensitive);
    const qsizetype o = statement.indexOf(orderBy, 0, Qt::CaseInsensitive);
    // Both offsets have a meaning only when their keyword was found; the branches below use them
    // just then.
    const qsizetype conditionStart = w + where.size() + 1;   // after "where "
    const qsizetype sortStart = o + orderBy.size() + 1;      // after "order by "
    if (w >= 0 && o >= 0 && o < w)
        return std::nullopt;

    QString base = statement;
    QString condition;
    QString oldSort;
    if (w >= 0 && o < 0) {
        condition = withoutFinalLineBreak(statement.mid(conditionStart));
        base = statement.left(w);
    } else if (w < 0 && o >= 0) {
        oldSort = withoutFinalLineBreak(statement.mid(sortStart));
        base = statement.left(o);
    } else if (w >= 0 && o >= 0) {
        // In "x where a=1 order by b" the condition starts at 8 and the sort at 12, giving "a=1 ",
        // which is trimmed later.
        condition = statement.mid(conditionStart, o - conditionStart);
        oldSort = withoutFinalLineBreak(statement.mid(sortStart));
        base = statement.left(w);
    }

    QString rewritten = base;
    if (!condition.isEmpty())
        rewritten += u" where "_s + condition.trimmed();

    const QString quoted = quoteIdentifier(column);
    static const QString ascending = u" ASC /* ORDER ASC */"_s;
    static const QString descending = u" DESC /* ORDER DESC */"_s;
    const QString direction =
        statement.contains(u" order by "_s + quoted + ascending) ? descending : ascending;
    if (oldSort != quoted)
        rewritten += u" order by "_s + quoted + direction;
    return rewritten;
}

} // namespace lookup
