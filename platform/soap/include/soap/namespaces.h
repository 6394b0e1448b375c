#pragma once
// The standard namespace URIs of the .NET and WCF conventions, and the
// settings that name the providers' own namespaces.

#include <QString>

namespace soap::ns {

// Default namespace of a .NET web service without one of its own.
inline constexpr char16_t DefaultService[] = u"http://tempuri.org/";
// Base of the WCF data-contract namespaces; the CLR namespace is appended.
inline constexpr char16_t DataContractBase[] = u"http://schemas.datacontract.org/2004/07/";
// Arrays of primitive types (ArrayOfstring, ArrayOfint, ArrayOfanyType).
inline constexpr char16_t SerializationArrays[] = u"http://schemas.microsoft.com/2003/10/Serialization/Arrays";
// The WCF message namespace (StreamBody).
inline constexpr char16_t WcfMessage[] = u"http://schemas.microsoft.com/Message";

inline constexpr char16_t XmlSchema[] = u"http://www.w3.org/2001/XMLSchema";
inline constexpr char16_t XmlSchemaInstance[] = u"http://www.w3.org/2001/XMLSchema-instance";

} // namespace soap::ns

namespace soap {

// Settings of the service layer: a value set by the application overrides the
// contract's default. Nothing is read from outside the process here; an
// application that keeps such values in a file sets them before the
// contracts register.
QString setting(const QString &key, const QString &defaultValue);
void setSetting(const QString &key, const QString &value);

} // namespace soap
