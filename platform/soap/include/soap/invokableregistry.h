#pragma once
// The interface registry: service interfaces, their operations and
// parameters, under the operations' own names. Each operation takes the
// registry's lock for its own duration only. A second registration of an
// interface, an operation or a parameter is ignored: the first stays.

#include "typeinfo.h"

#include <QSet>
#include <QString>

#include <deque>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

namespace soap {

enum InvokeOption : quint8 {
    ioDocument = 0x01,  // document style; without it the interface is RPC style
};
using InvokeOptions = quint8;

struct InterfaceRecord {
    const InterfaceDecl *decl = nullptr;
    QString name;               // the interface's name
    QString guid;
    QString module;
    QString targetNamespace;
    QString encoding;           // WSDL encoding, as registered ("utf-8", "UTF-8")
    QString externalName;       // empty: the name itself is used
    QString documentation;
    bool hasDefaultSoapAction = false;
    QString defaultSoapAction;  // may hold "%operationName%"
    InvokeOptions invokeOptions = 0;

    bool isDocumentStyle() const { return invokeOptions & ioDocument; }
    // The SOAP action of one operation: the default with the placeholder replaced.
    QString soapAction(const QString &operation) const;
};

struct OperationRecord {
    const InterfaceDecl *interface = nullptr;
    QString name;
    QString externalName;
    QString attributes;   // "[ReturnName=\"BuscarCTesResult\"]"
    QString returnName;   // parsed from the attributes
    XmlOptions options = 0;
};

struct ParameterRecord {
    const InterfaceDecl *interface = nullptr;
    QString operation;
    QString name;
    QString externalName;
    QString attributes;     // "", "[Namespace=\"…\"]" or "[Namespace=\"…\", ArrayItemName=\"…\"]"
    QString namespaceUri;   // parsed from the attributes
    QString arrayItemName;  // parsed from the attributes
    XmlOptions options = 0;
};

class InvokableClassRegistry {
public:
    void RegisterInterface(const InterfaceDecl &intf, const QString &targetNamespace, const QString &encoding,
                           const QString &documentation = {}, const QString &externalName = {});
    void RegisterDefaultSOAPAction(const InterfaceDecl &intf, const QString &action);
    // Adds the options to those already set.
    void RegisterInvokeOptions(const InterfaceDecl &intf, InvokeOptions options);
    void RegisterMethodInfo(const InterfaceDecl &intf, const QString &operation, const QString &externalName,
                            const QString &attributes, XmlOptions options);
    void RegisterParamInfo(const InterfaceDecl &intf, const QString &operation, const QString &parameter,
                           const QString &externalName, const QString &attributes, XmlOptions options);

    // Lookups return copies, taken under the lock.
    std::optional<InterfaceRecord> interfaceByName(const QString &name) const;
    std::optional<InterfaceRecord> interfaceRecord(const InterfaceDecl &intf) const;
    std::vector<InterfaceRecord> interfaces() const;  // registration order
    std::optional<OperationRecord> operation(const InterfaceDecl &intf, const QString &operation) const;
    std::vector<OperationRecord> operations(const InterfaceDecl &intf) const;
    std::optional<ParameterRecord> parameter(const InterfaceDecl &intf, const QString &operation,
                                             const QString &parameter) const;
    std::vector<ParameterRecord> parameters(const InterfaceDecl &intf, const QString &operation) const;

    struct Counts {
        int interfaces = 0;
        int operations = 0;
        int parameters = 0;
    };
    Counts counts(const QString &module) const;

private:
    InterfaceRecord *find(const InterfaceDecl &intf);

    mutable std::mutex m_mutex;
    std::deque<InterfaceRecord> m_interfaces;
    std::unordered_map<const InterfaceDecl *, InterfaceRecord *> m_byDecl;
    std::deque<OperationRecord> m_operations;
    std::deque<ParameterRecord> m_parameters;
    QSet<QString> m_operationKeys;  // interface address, operation
    QSet<QString> m_parameterKeys;  // interface address, operation, parameter
};

// The process-wide registry, created on first use.
InvokableClassRegistry &InvRegistry();

// The value of Name="…" in an attribute text such as "[Namespace=\"x\", ArrayItemName=\"y\"]".
QString attributeValue(const QString &attributes, QStringView name);

} // namespace soap
