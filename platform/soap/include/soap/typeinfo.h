#pragma once
// Static descriptions of the types and interfaces of a service contract.
// The contract generator emits them as constant tables (no code per field);
// the registries and the XML reader and writer work from them alone.

#include <QtGlobal>

#include <cstring>

namespace soap {

class Remotable;

enum class Kind : quint8 {
    String,       // xs:string (QString)
    Boolean,      // xs:boolean
    UInt8,        // xs:unsignedByte
    Int16,        // xs:short
    Int32,        // xs:int
    Int64,        // xs:long
    Double,       // xs:double
    Decimal,      // xs:decimal object (soap::Decimal), absent when nil
    DateTime,     // xs:dateTime object (QDateTime), absent when nil
    Bytes,        // xs:base64Binary (QByteArray)
    Variant,      // untyped value of the data-provider operations (text on the wire)
    XmlFragment,  // an XML document carried as markup (QString)
    Enumeration,  // ordinal of one of the type's members
    Array,        // dynamic array of the item type
    Record,       // remotable class
};

// XML options of a field, a method or a parameter, encoded as the SOAP runtime does.
enum XmlOption : quint8 {
    xoOptional = 0x01,    // field has a specified flag and is written only while it is set
    xoNillable = 0x04,    // a missing value is written as xsi:nil
    xoElementRef = 0x80,  // the value is an element of its own, written without a wrapper
};
using XmlOptions = quint8;

struct TypeInfo;

struct FieldInfo {
    const char *name;        // property and element name (UTF-8)
    const TypeInfo *type;
    XmlOptions options;
};

struct TypeInfo {
    Kind kind;
    const char *name;                      // internal name: "string", "Viagem", "ArrayOfAnomalia2"
    const char *module = nullptr;          // declaring module; null for the built-in scalars
    const TypeInfo *base = nullptr;        // record: the class it derives from
    const FieldInfo *fields = nullptr;     // record: every field, inherited first, in element order
    quint16 fieldCount = 0;
    const TypeInfo *item = nullptr;        // array: item type
    const char *const *members = nullptr;  // enumeration: member names by ordinal
    quint16 memberCount = 0;
    Remotable *(*create)() = nullptr;      // record: a new, empty instance
    bool open = false;                     // record: its fields are only partly known (types guessed)

    bool isScalar() const { return kind < Kind::Enumeration; }
    // True for this type and every record type derived from it.
    bool isA(const TypeInfo &other) const
    {
        for (const TypeInfo *t = this; t; t = t->base)
            if (t == &other)
                return true;
        return false;
    }
    // Index of a field by name, or -1.
    int fieldIndex(const char *fieldName) const
    {
        for (int i = 0; i < fieldCount; ++i)
            if (std::strcmp(fields[i].name, fieldName) == 0)
                return i;
        return -1;
    }
};

// The scalar types; contracts name them by their XML Schema names.
namespace builtin {
inline constexpr TypeInfo String{Kind::String, "string"};
inline constexpr TypeInfo Boolean{Kind::Boolean, "boolean"};
inline constexpr TypeInfo UInt8{Kind::UInt8, "unsignedByte"};
inline constexpr TypeInfo Int16{Kind::Int16, "short"};
inline constexpr TypeInfo Int32{Kind::Int32, "int"};
inline constexpr TypeInfo Int64{Kind::Int64, "long"};
inline constexpr TypeInfo Double{Kind::Double, "double"};
inline constexpr TypeInfo Decimal{Kind::Decimal, "decimal"};
inline constexpr TypeInfo DateTime{Kind::DateTime, "dateTime"};
inline constexpr TypeInfo Bytes{Kind::Bytes, "base64Binary"};
inline constexpr TypeInfo Variant{Kind::Variant, "anyType"};
inline constexpr TypeInfo XmlFragment{Kind::XmlFragment, "xml"};
} // namespace builtin

// The declaration of a service interface: what the interface type itself
// says about its operations (its run-time type information), independent of
// what is registered for it.
enum class ParameterDirection : quint8 { In, Var, Out };

struct ParameterDecl {
    const char *name;
    const TypeInfo *type;
    ParameterDirection direction = ParameterDirection::In;
};

struct OperationDecl {
    const char *name;
    const ParameterDecl *parameters;
    quint16 parameterCount;
    const TypeInfo *result;  // null: the operation returns nothing
};

struct InterfaceDecl {
    const char *name;
    const char *guid;    // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"
    const char *module;
    const OperationDecl *operations;
    quint16 operationCount;
};

} // namespace soap
