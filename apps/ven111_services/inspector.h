#pragma once
// The reports of ven111-services over the registries, as text.

#include <QString>
#include <QTextStream>

namespace inspector {

// Per module: classes, arrays and enumerations, array item names,
// operations and parameter records registered.
void printCounts(QTextStream &out);
// An interface's record and its operations with parameters and options.
// False when no interface of that name is registered.
bool printInterface(QTextStream &out, const QString &name);
// The class that answers for the namespace and XML name, then every record
// of the pair in registration order. False when none is registered.
bool printType(QTextStream &out, const QString &namespaceUri, const QString &xmlName);
// The shared enumerations with their namespaces, modules and members.
void printEnumerations(QTextStream &out);

} // namespace inspector
