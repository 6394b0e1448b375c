/*
 * Rewrites SQL lines so that they sort by one column.
 */
#include "reportframe/titlesort.h"

using namespace Qt::StringLiterals;

namespace reportframe {

const QString clausulaWhereMarker = u"/* Clausula WHERE */"_s;
const QString clausulaOrderByMarker = u"/* Clausula ORDER BY */"_s;

// A first click on NOME appends both markers and ORDER BY "NOME"; the next click cuts from the
// order marker on, so clauses never pile up.
QStringList sortedByTitle(QStringList lines, const QString &fieldName)
{
    qsizetype marker = -1;
    for (qsizetype i = lines.size() - 1; i >= 1; --i) {
        if (lines[i].contains(clausulaOrderByMarker)) {
            marker = i;
            break;
        }
    }
    if (marker >= 0)
        lines.erase(lines.begin() + marker, lines.end());
    else
        lines << clausulaWhereMarker;
    QString quoted = fieldName;
    // Doubled quotes keep the name one SQL identifier.
    quoted.replace(u'"', u"\"\""_s);
    lines << clausulaOrderByMarker << u"ORDER BY \"%1\""_s.arg(quoted);
    return lines;
}

} // namespace reportframe
