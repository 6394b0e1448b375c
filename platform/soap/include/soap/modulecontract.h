#pragma once
// A service module's contract as constant tables, emitted by the contract
// generator (services/CONTRACTS.md). registerModule() replays its
// registration steps against the two registries, in table order.

#include "invokableregistry.h"
#include "typeinfo.h"
#include "typeregistry.h"

namespace soap {

struct NamespaceDecl {
    const char *uri;            // the URI, or the setting's default
    const char *setting;        // null, or the key of a setting that overrides the URI
};

enum class StepKind : quint8 {
    Interface,       // subject: InterfaceDecl; ns; text: encoding
    SoapAction,      // subject: InterfaceDecl; text: action ("{ns}" stands for the interface's namespace)
    InvokeOptions,   // subject: InterfaceDecl; options: InvokeOptions
    MethodInfo,      // subject: InterfaceDecl; name: operation; text: attributes; options
    ParamInfo,       // subject: InterfaceDecl; name: operation; name2: parameter; ns (or -1); text: item name; options
    Class,           // subject: TypeInfo; ns; name; name2: external name
    SimpleType,      // subject: TypeInfo; ns; name; name2: external name
    ExternalPropName,// subject: TypeInfo; name: property; text: item name
};

struct RegistrationStep {
    StepKind kind;
    const void *subject;
    qint16 ns = -1;              // index into the module's namespaces
    const char *name = nullptr;
    const char *name2 = nullptr;
    const char *text = nullptr;
    quint8 options = 0;
};

struct ModuleContract {
    const char *name;
    const NamespaceDecl *namespaces;
    quint16 namespaceCount;
    const RegistrationStep *steps;
    quint32 stepCount;
    const InterfaceDecl *const *interfaces;  // declaration order
    quint16 interfaceCount;
};

void registerModule(const ModuleContract &module,
                    InvokableClassRegistry &invokables = InvRegistry(),
                    RemotableTypeRegistry &types = RemTypeRegistry());

// The URI of one of the module's namespaces, with its setting applied.
QString namespaceUri(const ModuleContract &module, int index);

} // namespace soap
