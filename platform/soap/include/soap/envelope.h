#pragma once
// SOAP 1.1 envelopes of one registered operation: the request a client sends
// and the server reads, the response a server sends and the client reads, and
// faults. Document style is WCF's wrapped document/literal: the body holds an
// element named after the operation, in the interface's namespace, with one
// child per parameter in call order; the response holds OPERATIONResponse with
// the result element. Parameter elements are qualified by the interface's
// namespace, the fields of a record by its class's namespace, the items of an
// array by the array's namespace and its registered item name. RPC style names
// the parameter elements without a namespace.
//
// Everything is taken from the registries (the operation's declaration, its
// SOAP action, the registered parameter records); nothing is built per
// operation by hand.

#include "invokableregistry.h"
#include "remotable.h"
#include "typeregistry.h"
#include "value.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>
#include <QStringList>
#include "soap/markupwriter.h"

#include <memory>
#include <stdexcept>
#include <vector>

namespace soap {

// A SOAP fault answered by the service: its fault code, text and detail (the
// markup of the detail element's content, empty when there is none).
class SoapFault : public std::runtime_error {
public:
    SoapFault(const QString &code, const QString &text, const QString &detail = {});
    const QString &code() const { return m_code; }
    const QString &text() const { return m_text; }
    const QString &detail() const { return m_detail; }

private:
    QString m_code;
    QString m_text;
    QString m_detail;
};

// A caller's mistake: an interface, operation or argument the registries do not know.
class CallError : public std::invalid_argument {
public:
    explicit CallError(const QString &message) : std::invalid_argument(message.toStdString()) {}
};

struct Argument {
    QString name;
    Value value;
};
using Arguments = std::vector<Argument>;

// One operation as it travels: resolved from the two registries once.
struct OperationBinding {
    struct Part {
        QString name;
        const TypeInfo *type = nullptr;
        QString namespaceUri;  // of the element's content (records: their class's own namespace)
        QString itemName;      // arrays: the item element name
        XmlOptions options = 0;
        ParameterDirection direction = ParameterDirection::In;

        bool isSent() const { return direction != ParameterDirection::Out; }
        bool isReturned() const { return direction != ParameterDirection::In; }
    };

    InterfaceRecord interface;
    const OperationDecl *decl = nullptr;
    QString name;
    QString soapAction;
    std::vector<Part> parameters;  // call order, in-out and out parameters included
    Part result;                   // type null: the operation returns nothing
                                   // (named "return" in RPC style unless a return name is registered)

    // Throws CallError for an interface or operation that is not registered.
    static OperationBinding resolve(const QString &interfaceName, const QString &operation,
                                    const InvokableClassRegistry &invokables = InvRegistry(),
                                    const RemotableTypeRegistry &types = RemTypeRegistry());
    bool isDocumentStyle() const { return interface.isDocumentStyle(); }
    // Index of a parameter by name, or -1.
    int parameterIndex(const QString &parameter) const;
    // True when the answer carries in-out or out parameters besides the result.
    bool returnsParameters() const;
};

// Everything an answer carries.
struct Response {
    Value result;           // none for an operation without a result, or a nil result
    Arguments outputs;      // in-out and out parameters, in call order
    QStringList warnings;   // values kept although they do not fit their field
};

// Client side. Arguments are matched to parameters by name; a parameter
// without an argument is left out (nil when it is nillable and given as a
// null value). Throws CallError for an unknown argument name or an argument
// for an out parameter. RPC requests are SOAP-encoded (parts typed by xsi:type).
QByteArray writeRequest(const OperationBinding &operation, const Arguments &arguments,
                        const RemotableTypeRegistry &types = RemTypeRegistry());
// The result and the returned parameters. A fault is thrown as SoapFault;
// anything that is not a response of the operation, a missing result element
// or out parameter included, as XmlError (also when reading it passes the
// deadline, or when the records read from it pass the reader's memory budget).
Response readResponseParts(const OperationBinding &operation, const QByteArray &xml,
                           const RemotableTypeRegistry &types = RemTypeRegistry(),
                           QDeadlineTimer deadline = QDeadlineTimer::Forever);
// The result alone: for the transport services a record (a RecordPtr; none
// for a nil result element).
Value readResponse(const OperationBinding &operation, const QByteArray &xml,
                   const RemotableTypeRegistry &types = RemTypeRegistry(),
                   QDeadlineTimer deadline = QDeadlineTimer::Forever);

// Server side: the arguments a request carries, in the order they came
// (XmlError for a malformed request or one of another operation).
Arguments readRequest(const OperationBinding &operation, const QByteArray &xml,
                      const RemotableTypeRegistry &types = RemTypeRegistry());
// The response with the result and the returned parameters (outputs matched by name).
QByteArray writeResponse(const OperationBinding &operation, const Value &result,
                         const RemotableTypeRegistry &types = RemTypeRegistry());
QByteArray writeResponse(const OperationBinding &operation, const Value &result, const Arguments &outputs,
                         const RemotableTypeRegistry &types = RemTypeRegistry());
// detail: markup placed in the fault's detail element (none when empty).
QByteArray writeFault(const QString &code, const QString &text, const QString &detail = {});

// The answer for people to read, as an XML document: the result element
// alone, or, when the operation returns parameters too, the response element
// with every returned part. A nil value shows as xsi:nil.
QByteArray resultXml(const OperationBinding &operation, const Value &result,
                     const RemotableTypeRegistry &types = RemTypeRegistry());
QByteArray responseXml(const OperationBinding &operation, const Response &response,
                       const RemotableTypeRegistry &types = RemTypeRegistry());

// Declares, on the element written next, a prefix for every namespace the
// types reach through their fields and items, so that the elements below it
// do not each declare their own.
void declareNamespaces(MarkupWriter &out, const std::vector<const TypeInfo *> &types,
                       const RemotableTypeRegistry &registry = RemTypeRegistry());

// The name of the operation a request is for (the body's first element), or
// empty; XmlError when it is not a SOAP envelope.
QString requestOperation(const QByteArray &xml);

} // namespace soap
