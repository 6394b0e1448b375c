#pragma once
#include <QString>
#include <QStringList>

namespace ven111 {

// The report's SQL texts, kept as resource files (":/ven111/sql/<name>.sql").
// A line "--@<other>" stands for the lines of another statement, so the
// layers that two statements share are written once.
QStringList statementLines(const QString &name);

// Registers the report's resources (statements and layout) once; a static
// library's resources register only when named from its code.
void ensureResources();

} // namespace ven111
