#pragma once
// ven111-services --call and --wsdl: a registered operation called on an
// endpoint the user gives, and the WSDL of a registered interface.

#include <QStringList>
#include <QTextStream>

namespace caller {

// --call INTERFACE OPERATION --endpoint URL [--timeout MS] [--arg NAME=VALUE ...]
// Prints the result as XML. A VALUE beginning with "@" is read from that
// file; records are given as XML, enumerations by member name, arrays by
// repeating the argument. Exit code: 0 done, 1 the call failed, 2 bad arguments.
int call(const QStringList &args, QTextStream &out, QTextStream &err);

// --wsdl INTERFACE [--endpoint URL]
int wsdl(const QStringList &args, QTextStream &out, QTextStream &err);

} // namespace caller
