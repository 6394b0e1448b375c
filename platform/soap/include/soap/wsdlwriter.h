#pragma once
// Writes a WSDL 1.1 document describing one registered interface as the
// registries hold it: its operations and parameters, and as XML Schema every
// class, array and enumeration they reach, each in its registered namespace
// under its XML name. Document-style interfaces get WCF's wrapped
// document/literal form, RPC interfaces rpc/encoded SOAP, and the plain
// HttpGet/HttpPost bindings of an .asmx service their HTTP form.

#include "invokableregistry.h"
#include "typeregistry.h"

#include <QByteArray>
#include <QString>

namespace soap {

// CallError when the interface is not registered. Without an endpoint the
// service's address is the setting MODULE/endpoint, else a placeholder under
// .invalid, said so in a comment of the document.
QByteArray writeWsdl(const QString &interfaceName, const QString &endpoint = {},
                     const InvokableClassRegistry &invokables = InvRegistry(),
                     const RemotableTypeRegistry &types = RemTypeRegistry());

} // namespace soap
