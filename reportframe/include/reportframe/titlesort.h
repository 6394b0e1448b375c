#pragma once
#include <QString>
#include <QStringList>

namespace reportframe {

extern const QString clausulaWhereMarker;    // "/* Clausula WHERE */"
extern const QString clausulaOrderByMarker;  // "/* Clausula ORDER BY */"

// The lines of a consultation statement sorted by one field. Everything from
// the last ORDER BY marker line (the first line never counts as one) to the
// end is the sort part and is replaced; a statement without that marker
// first gets the WHERE marker line. Then come the ORDER BY marker line and
// "ORDER BY" with the field name in double quotes (inner quotes doubled).
QStringList sortedByTitle(QStringList lines, const QString &fieldName);

} // namespace reportframe
