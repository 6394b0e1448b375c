#pragma once
#include <QStringList>

namespace lookup {

// The caller's SELECT wrapped in an outer query, so that the aliases of its
// select list become plain column names that a search condition and a sort
// clause can name. Two comment lines mark where the condition and the sort
// clause go; edits find them again by text (the last line holding the marker).
class WrappedStatement {
public:
    static const QString whereMarker;     // "/* Clausula WHERE */"
    static const QString orderByMarker;   // "/* Clausula ORDER BY */"

    // head, the caller's SQL as one line, tail, the WHERE marker, the ORDER BY marker.
    void reset(const QString &head, const QString &sql, const QString &tail);

    // Replaces whatever stands between the two markers by the given lines.
    void setCondition(const QStringList &condition);
    // Replaces the ORDER BY marker and everything after it by the marker and
    // "ORDER BY <quoted column>".
    void setSortColumn(const QString &column);
    void appendLine(const QString &line);

    const QStringList &lines() const { return m_lines; }

private:
    int lastLineWith(const QString &marker) const;
    QStringList m_lines;
};

} // namespace lookup
