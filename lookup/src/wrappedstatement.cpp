/*
 * Keeps an SQL statement as a list of lines in which two comment markers show where the condition
 * and the sort belong. reset() lays down the frame; the setters then find the markers and replace
 * what follows them.
 */
#include "lookup/wrappedstatement.h"
#include "lookup/searchcondition.h"

using namespace Qt::StringLiterals;

namespace lookup {

const QString WrappedStatement::whereMarker = u"/* Clausula WHERE */"_s;
const QString WrappedStatement::orderByMarker = u"/* Clausula ORDER BY */"_s;

void WrappedStatement::reset(const QString &head, const QString &sql, const QString &tail)
{
    m_lines = {head, sql, tail, whereMarker, orderByMarker};
}

int WrappedStatement::lastLineWith(const QString &marker) const
{
    // Searches backwards so that marker text inside the caller's SQL is not taken for the
    // statement's own.
    for (int i = int(m_lines.size()) - 1; i >= 0; --i) {
        if (m_lines.at(i).contains(marker))
            return i;
    }
    return -1;
}

void WrappedStatement::setCondition(const QStringList &condition)
{
    int w = lastLineWith(whereMarker);
    const int o = lastLineWith(orderByMarker);
    if (w < 0)
        w = o < 0 ? int(m_lines.size()) : o;   // a lost marker comes back before the sort
    // The old marker and condition go; the ORDER BY marker and the sort stay.
    if (o - w > 0)
        m_lines.remove(w, o - w);
    // After reset() w is 3 and o is 4, so one condition line lands at 4 and the sort marker moves
    // to 5.
    m_lines.insert(w, whereMarker);
    for (int i = 0; i < condition.size(); ++i)
        m_lines.insert(w + 1 + i, condition.at(i));
}

void WrappedStatement::setSortColumn(const QString &column)
{
    const int o = lastLineWith(orderByMarker);
    // Drops everything from the marker on, including lines added by appendLine().
    if (o >= 0)
        m_lines.resize(o);
    m_lines << orderByMarker << u"ORDER BY "_s + quoteIdentifier(column);
}

void WrappedStatement::appendLine(const QString &line)
{
    m_lines << line;
}

} // namespace lookup
