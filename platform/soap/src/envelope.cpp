/*
 * Turns operation calls into SOAP 1.1 envelopes and back. OperationBinding::resolve joins an
 * operation's declaration with what the registries say about its parts, and the writers and
 * readers then work from that binding. Writing opens the envelope, declares namespaces, writes the
 * operation element with its parts and closes everything again. Reading shares one stream between
 * EnvelopeReader, which steps from child to child, and XmlReader, which reads the values. Each
 * must leave the stream on the end tag of the element it consumed, or the other loses its place.
 */
#include "soap/envelope.h"

#include "soap/namespaces.h"
#include "soap/xmlerror.h"
#include "soap/xmlreader.h"
#include "soap/xmlwriter.h"

#include "markupcopy.h"

#include <algorithm>
#include <optional>

#include <QSet>
#include <QStringList>
#include <QXmlStreamReader>
#include "soap/markupwriter.h"
#include <QXmlStreamWriter>

namespace soap {

namespace {

const QString soapEnvelopeNs = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
const QString xsiNs = QString::fromUtf16(ns::XmlSchemaInstance);
const QString xsdNs = QString::fromUtf16(ns::XmlSchema);
const QString soapEncodingNs = QStringLiteral("http://schemas.xmlsoap.org/soap/encoding/");

QString typeName(const TypeInfo &type) { return QString::fromUtf8(type.name); }

// The XML name of an array's items when no item name is registered.
QString defaultItemName(const TypeInfo &item, const RemotableTypeRegistry &types)
{
    // A scalar type named string gives items named string. Other items take their registered XML
    // name, which is empty when the type is not registered.
    return item.isScalar() ? typeName(item) : types.xmlName(item);
}

// Two declarations count as a byte stream, the Bytes kind and an array of UInt8. Both travel as
// one base64 text instead of one element per byte, so this test has to come before any general
// array handling.
bool isByteStream(const TypeInfo &type)
{
    return type.kind == Kind::Bytes || (type.kind == Kind::Array && type.item && type.item->kind == Kind::UInt8);
}

// Accepts both forms a byte stream can have in memory. A value of another kind gives an empty
// result, not an error.
QByteArray bytesOf(const Value &value)
{
    if (const QByteArray *bytes = value.get<QByteArray>())
        return *bytes;
    QByteArray bytes;
    if (const Array *array = value.get<Array>())
        for (int i = 0; i < array->size(); ++i)
            bytes.append(char(array->integerAt(i)));
    return bytes;
}

// The reverse of bytesOf: the declared type decides which of the two forms the caller gets.
Value byteStreamValue(const TypeInfo &type, const QByteArray &bytes)
{
    if (type.kind == Kind::Bytes)
        return Value(bytes);
    Array array;
    for (char c : bytes)
        array.append(Value(qint64(quint8(c))));
    return Value(std::move(array));
}

// Writes one part (parameter or result) as the element namespaceUri:name.
void writePart(XmlWriter &writer, MarkupWriter &out, const OperationBinding::Part &part,
               const Value &value, const QString &namespaceUri)
{
    const TypeInfo &type = *part.type;
    // A null is written as xsi:nil if the part allows it. Otherwise the element is left out
    // altogether, which a reader sees as a missing part and not as a nil one.
    if (value.isNull()) {
        if (part.options & xoNillable) {
            out.writeEmptyElement(namespaceUri, part.name);
            out.writeAttribute(xsiNs, QStringLiteral("nil"), QStringLiteral("true"));
        }
        return;
    }
    if (isByteStream(type)) {
        out.writeTextElement(namespaceUri, part.name, QString::fromLatin1(bytesOf(value).toBase64()));
    } else if (type.kind == Kind::Array) {
        const Array *array = value.get<Array>();
        if (!array)
            throw CallError(QStringLiteral("%1: an array is expected").arg(part.name));
        out.writeStartElement(namespaceUri, part.name);
        // The surrounding element takes the namespace passed in, but the items take the part's
        // own, which can differ. Items are written as nillable so that a null item can be shown as
        // nil.
        for (int i = 0; i < array->size(); ++i)
            writer.writeValue(array->at(i), *type.item, xoNillable, part.namespaceUri, part.itemName);
        out.writeEndElement();
    } else {
        // Checked here so that a value of the wrong kind fails with the part's name before it
        // reaches the record writer.
        if (type.kind == Kind::Record && !value.get<RecordPtr>())
            throw CallError(QStringLiteral("%1: a record of %2 is expected").arg(part.name, typeName(type)));
        writer.writeValue(value, type, part.options, namespaceUri, part.name);
    }
}

Value readPart(XmlReader &reader, MarkupReader &in, const OperationBinding &operation, const OperationBinding::Part &part)
{
    // A nil byte stream is not decoded but falls through to readField, which applies the part's
    // options to it like to any other nil.
    if (isByteStream(*part.type) && in.attribute(xsiNs, u"nil") != u"true") {
        const QString text = in.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        // Strict decoding refuses a character outside the base64 alphabet, where the default mode
        // would skip it and return different bytes. Whitespace around the text is removed first
        // for that reason.
        auto decoded = QByteArray::fromBase64Encoding(text.trimmed().toLatin1(),
                                                      QByteArray::AbortOnBase64DecodingErrors);
        if (in.hasError() || !decoded)
            throw XmlError(QStringLiteral("element %1: not a base64 byte stream").arg(part.name));
        return byteStreamValue(*part.type, *decoded);
    }
    // SOAP encoding gives array members no significant name ("item" is usual): take them all.
    return reader.readField(*part.type, part.options, operation.isDocumentStyle() ? part.itemName : QString());
}

// A scalar part of an RPC request, SOAP-encoded: typed by xsi:type, as
// rpc/encoded services expect (a variant travels as text).
void writeEncodedScalar(MarkupWriter &out, const OperationBinding::Part &part, const Value &value)
{
    // The element has no namespace, and a null is written as nil whatever the part's options say.
    const TypeInfo &type = *part.type;
    out.writeStartElement(QString(), part.name);
    if (value.isNull()) {
        out.writeAttribute(xsiNs, QStringLiteral("nil"), QStringLiteral("true"));
    } else {
        // The xsd prefix stands inside an attribute value, where the writer does not see it as a
        // namespace in use. It resolves because writeRequest declares it for encoded requests.
        out.writeAttribute(xsiNs, QStringLiteral("type"),
                           QStringLiteral("xsd:") + (type.kind == Kind::Variant ? QStringLiteral("string") : typeName(type)));
        out.writeCharacters(scalarText(value, type));
    }
    out.writeEndElement();
}

// Navigation over an envelope with the same refusals as the record reader:
// no document type declarations, no entity references, no malformed XML.
class EnvelopeReader {
public:
    explicit EnvelopeReader(const QByteArray &xml) : m_in(xml) {}
    MarkupReader &stream() { return m_in; }

    // Adds the current position of the stream to the message. As it does not return, the switch
    // cases that call it need no break.
    [[noreturn]] void fail(const QString &what)
    {
        throw XmlError(QStringLiteral("%1 (line %2, column %3)").arg(what).arg(m_in.lineNumber()).arg(m_in.columnNumber()));
    }

    // Advances to the next child element; false at the end of the current one.
    bool nextChild()
    {
        // The previous child must have been consumed up to its end tag, since the first end tag
        // met here is taken for the parent's. Text and comments between the children are passed
        // over.
        while (true) {
            switch (m_in.readNext()) {
            case QXmlStreamReader::StartElement: return true;
            case QXmlStreamReader::EndElement: return false;
            case QXmlStreamReader::Invalid: fail(QStringLiteral("malformed XML: %1").arg(m_in.errorString()));
            case QXmlStreamReader::DTD: fail(QStringLiteral("document type declarations are not accepted"));
            case QXmlStreamReader::EntityReference: fail(QStringLiteral("entity references are not accepted"));
            case QXmlStreamReader::EndDocument: fail(QStringLiteral("unexpected end of the document"));
            default: break;
            }
        }
    }

    // Called on the start tag of the element to skip and returns on its end tag, so nextChild can
    // go on from there.
    void skipElement()
    {
        // Depth counts the elements open below the skipped one. For <a><b/></a>, called on a, the
        // start of b makes it 1, the end of b takes it back to 0, and the end of a finds 0 and
        // returns.
        for (int depth = 0;;) {
            switch (m_in.readNext()) {
            case QXmlStreamReader::StartElement:
                if (++depth > XmlReader::maxDepth)
                    fail(QStringLiteral("nested deeper than %1 elements").arg(XmlReader::maxDepth));
                break;
            case QXmlStreamReader::EndElement:
                if (depth-- == 0)
                    return;
                break;
            case QXmlStreamReader::Invalid: fail(QStringLiteral("malformed XML: %1").arg(m_in.errorString()));
            case QXmlStreamReader::DTD: fail(QStringLiteral("document type declarations are not accepted"));
            case QXmlStreamReader::EntityReference: fail(QStringLiteral("entity references are not accepted"));
            case QXmlStreamReader::EndDocument: fail(QStringLiteral("unexpected end of the document"));
            default: break;
            }
        }
    }

    // Reads the rest of the document, which must be well-formed.
    void finish()
    {
        // Needed because the callers stop at the end of the operation element. A document cut off
        // or broken after that point would otherwise be accepted.
        while (!m_in.atEnd()) {
            switch (m_in.readNext()) {
            case QXmlStreamReader::Invalid: fail(QStringLiteral("malformed XML: %1").arg(m_in.errorString()));
            case QXmlStreamReader::DTD:
            case QXmlStreamReader::EntityReference: fail(QStringLiteral("entity references are not accepted"));
            default: break;
            }
        }
    }

    // Positions the stream on the first element of the body, or returns false for an empty body.
    bool toBodyContent()
    {
        // There are three outcomes: true on the first element of the body, false for an empty
        // body, and an XmlError for anything that is not an envelope with a body. Callers decide
        // what an empty body means.
        if (!nextChildOfDocument())
            fail(QStringLiteral("the document has no root element"));
        if (m_in.name() != u"Envelope" || m_in.namespaceUri() != soapEnvelopeNs)
            fail(QStringLiteral("element %1: not a SOAP 1.1 envelope").arg(m_in.name().toString()));
        while (nextChild()) {
            if (m_in.name() == u"Body" && m_in.namespaceUri() == soapEnvelopeNs)
                return nextChild();
            skipElement();  // Header
        }
        fail(QStringLiteral("the SOAP envelope has no body"));
    }

    // A fault in the body: its code, text and detail.
    [[noreturn]] void throwFault()
    {
        // Expects the stream on the Fault element. Its children are matched by local name in any
        // order, and a part that does not occur stays empty in the exception.
        QString code, text, detail;
        while (nextChild()) {
            const QString name = m_in.name().toString();
            if (name == u"detail") {
                // The detail is kept as markup, since its content is up to the service. The
                // callback applies the refusals and the depth limit of this class to the copied
                // tokens.
                MarkupWriter out(&detail);
                MarkupCopy(m_in, out, [this](QXmlStreamReader::TokenType token, int depth) {
                    if (token == QXmlStreamReader::Invalid || token == QXmlStreamReader::DTD
                        || token == QXmlStreamReader::EntityReference || token == QXmlStreamReader::EndDocument)
                        fail(QStringLiteral("malformed fault detail: %1").arg(m_in.errorString()));
                    if (depth > XmlReader::maxDepth)
                        fail(QStringLiteral("nested deeper than %1 elements").arg(XmlReader::maxDepth));
                }).copyContent();
            } else if (name == u"faultcode" || name == u"faultstring") {
                // Child elements inside a code or text are ignored instead of failing, so that the
                // fault still reaches the caller. A parse error shows only in the stream's state
                // and has to be asked for.
                const QString value = m_in.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
                if (m_in.hasError())
                    fail(QStringLiteral("malformed XML: %1").arg(m_in.errorString()));
                (name == u"faultcode" ? code : text) = value;
            } else {
                skipElement();
            }
        }
        throw SoapFault(code, text, detail.trimmed());
    }

private:
    // Unlike nextChild, the end of the document gives false here, so that a document without a
    // root gets its own message.
    bool nextChildOfDocument()
    {
        while (!m_in.atEnd()) {
            switch (m_in.readNext()) {
            case QXmlStreamReader::StartElement: return true;
            case QXmlStreamReader::Invalid: fail(QStringLiteral("malformed XML: %1").arg(m_in.errorString()));
            case QXmlStreamReader::DTD: fail(QStringLiteral("document type declarations are not accepted"));
            default: break;
            }
        }
        return false;
    }

    MarkupReader m_in;
};

// Walks depth first through array items and record fields. A type is marked as seen before its
// members are visited, which ends the walk for a record that contains an array of its own type.
void collectNamespaces(const TypeInfo &type, const RemotableTypeRegistry &registry, QSet<const TypeInfo *> &seen,
                       QStringList &namespaces)
{
    if (type.isScalar() || seen.contains(&type))
        return;
    seen.insert(&type);
    // A list and not a set, because declareNamespaces numbers its prefixes by position and the
    // order of first meeting keeps them stable.
    if (const auto record = registry.record(type); record && !namespaces.contains(record->namespaceUri))
        namespaces << record->namespaceUri;
    if (type.kind == Kind::Array && type.item)
        collectNamespaces(*type.item, registry, seen, namespaces);
    for (int i = 0; i < type.fieldCount; ++i)
        collectNamespaces(*type.fields[i].type, registry, seen, namespaces);
}

// A request counts its parameters whatever their direction. One that is not sent costs at most an
// unused prefix.
std::vector<const TypeInfo *> partTypes(const OperationBinding &operation, bool request)
{
    std::vector<const TypeInfo *> types;
    if (request)
        for (const OperationBinding::Part &part : operation.parameters)
            types.push_back(part.type);
    else if (operation.result.type)
        types.push_back(operation.result.type);
    return types;
}

// The document laid out one element a line, for people to read.
QByteArray indented(const QByteArray &xml)
{
    QByteArray laidOut;
    QXmlStreamWriter out(&laidOut);
    out.setAutoFormatting(true);
    QXmlStreamReader in(xml);
    int depth = 0;
    while (!in.atEnd()) {
        const auto token = in.readNext();
        depth += token == QXmlStreamReader::StartElement ? 1 : token == QXmlStreamReader::EndElement ? -1 : 0;
        // Whitespace outside the root is dropped because the formatting writer puts its own line
        // breaks there. Whitespace inside elements is passed on, as it may be part of a value.
        if (token != QXmlStreamReader::Invalid && !(depth == 0 && in.isWhitespace()))
            out.writeCurrentToken(in);
    }
    return laidOut;
}

// Leaves Envelope and Body open for the caller's content; endEnvelope closes the two. The prefix s
// bound here is also used as text by writeFault.
void startEnvelope(MarkupWriter &out)
{
    out.writeStartDocument();
    out.writeNamespace(soapEnvelopeNs, QStringLiteral("s"));
    out.writeNamespace(xsiNs, QStringLiteral("i"));
    out.writeStartElement(soapEnvelopeNs, QStringLiteral("Envelope"));
    out.writeStartElement(soapEnvelopeNs, QStringLiteral("Body"));
}

void endEnvelope(MarkupWriter &out)
{
    out.writeEndElement();  // Body
    out.writeEndElement();  // Envelope
    out.writeEndDocument();
}

// Parameter elements are qualified by the interface's namespace in document style only.
QString partNamespace(const OperationBinding &operation)
{
    return operation.isDocumentStyle() ? operation.interface.targetNamespace : QString();
}

} // namespace

// The message for what() carries the code and text but not the detail, which can be long markup
// and is held separately.
SoapFault::SoapFault(const QString &code, const QString &text, const QString &detail)
    : std::runtime_error(QStringLiteral("SOAP fault %1: %2").arg(code, text).toStdString()),
      m_code(code),
      m_text(text),
      m_detail(detail)
{
}

// Builds everything the readers and writers need to know about one operation. An interface or
// operation that is not known is a CallError, so a returned binding has its declaration set.
OperationBinding OperationBinding::resolve(const QString &interfaceName, const QString &operationName,
                                           const InvokableClassRegistry &invokables,
                                           const RemotableTypeRegistry &types)
{
    const std::optional<InterfaceRecord> intf = invokables.interfaceByName(interfaceName);
    if (!intf || !intf->decl)
        throw CallError(QStringLiteral("no interface %1 is registered").arg(interfaceName));
    OperationBinding binding;
    binding.interface = *intf;
    // The pointer goes into the registered declaration and not into the local record, so it stays
    // good after this returns. If a name occurs twice, the last one is taken.
    for (int i = 0; i < intf->decl->operationCount; ++i)
        if (QString::fromUtf8(intf->decl->operations[i].name) == operationName)
            binding.decl = &intf->decl->operations[i];
    if (!binding.decl)
        throw CallError(QStringLiteral("the interface %1 has no operation %2").arg(interfaceName, operationName));
    binding.name = operationName;
    // Without a default action this stays empty, and the client then sends a pair of quotes as the
    // SOAPAction header.
    binding.soapAction = intf->hasDefaultSoapAction ? intf->soapAction(operationName) : QString();

    // A registered parameter record gives options, namespace and item name;
    // without one the type's own registration does.
    const auto part = [&](const QString &name, const TypeInfo *type) {
        Part p{name, type, {}, {}, 0, ParameterDirection::In};
        if (const auto record = invokables.parameter(*intf->decl, operationName, name)) {
            p.options = record->options;
            p.namespaceUri = record->namespaceUri;
            p.itemName = record->arrayItemName;
        }
        // Scalars are left without a namespace of their own. For other types an explicit namespace
        // in the parameter record wins over that of the type.
        if (p.namespaceUri.isEmpty() && !type->isScalar())
            if (const auto record = types.record(*type))
                p.namespaceUri = record->namespaceUri;
        if (type->kind == Kind::Array && p.itemName.isEmpty())
            p.itemName = defaultItemName(*type->item, types);
        return p;
    };
    for (int i = 0; i < binding.decl->parameterCount; ++i) {
        const ParameterDecl &param = binding.decl->parameters[i];
        binding.parameters.push_back(part(QString::fromUtf8(param.name), param.type));
        // The helper fills in In for the direction, so the declared one has to be set afterwards.
        binding.parameters.back().direction = param.direction;
    }
    // For an operation that returns nothing, result.type stays null, and the readers and writers
    // test that before they touch the result.
    if (binding.decl->result) {
        // A registered return name wins; otherwise document style follows the
        // .asmx/WCF convention and RPC style names the part "return".
        const auto method = invokables.operation(*intf->decl, operationName);
        // For an operation GetName with no registered return name, document style gives
        // GetNameResult and RPC style gives return. The style is taken from binding.interface,
        // which must be set by now.
        const QString returnName = method && !method->returnName.isEmpty() ? method->returnName
                                   : binding.isDocumentStyle()             ? operationName + QStringLiteral("Result")
                                                                           : QStringLiteral("return");
        binding.result = part(returnName, binding.decl->result);
        if (!method)
            binding.result.options |= xoNillable;  // a result element may always be nil
    }
    return binding;
}

bool OperationBinding::returnsParameters() const
{
    return std::any_of(parameters.begin(), parameters.end(), [](const Part &p) { return p.isReturned(); });
}

// An exact, case-sensitive match. The result is -1 for an unknown name, so callers must test it
// before using it as an index.
int OperationBinding::parameterIndex(const QString &parameter) const
{
    for (std::size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == parameter)
            return int(i);
    return -1;
}

QByteArray writeRequest(const OperationBinding &operation, const Arguments &arguments,
                        const RemotableTypeRegistry &types)
{
    // All arguments are checked before anything is written. The loop further down goes by
    // parameter and would drop an unknown name without a word.
    for (const Argument &argument : arguments) {
        const int index = operation.parameterIndex(argument.name);
        if (index < 0)
            throw CallError(QStringLiteral("the operation %1 has no parameter %2").arg(operation.name, argument.name));
        if (!operation.parameters[std::size_t(index)].isSent())
            throw CallError(QStringLiteral("%1 is an out parameter of %2: it is returned, not sent")
                                .arg(argument.name, operation.name));
    }
    QByteArray xml;
    MarkupWriter out(&xml);
    XmlWriter writer(out, types);
    startEnvelope(out);
    const QString tns = operation.interface.targetNamespace;
    const bool encoded = !operation.isDocumentStyle();
    // Document style makes the interface's namespace the default, so its parts need no prefix. RPC
    // parts belong to no namespace, and a default one would stand in their way.
    if (encoded)
        out.writeNamespace(xsdNs, QStringLiteral("xsd"));
    else
        out.writeDefaultNamespace(tns);
    // Must come before the start element so that the declarations land on the operation element,
    // where all parts can use them.
    declareNamespaces(out, partTypes(operation, true), types);
    out.writeStartElement(tns, operation.name);
    if (encoded)
        out.writeAttribute(soapEnvelopeNs, QStringLiteral("encodingStyle"), soapEncodingNs);
    // The outer loop runs over the parameters, so elements come in declared order: arguments b, a
    // for parameters a, b are written as a, b. A parameter without an argument gets no element.
    for (const OperationBinding::Part &part : operation.parameters) {
        if (!part.isSent())
            continue;
        for (const Argument &argument : arguments) {
            if (argument.name != part.name)
                continue;
            // A byte stream is excluded even if its type is scalar, because writePart has to turn
            // it into base64.
            if (encoded && part.type->isScalar() && !isByteStream(*part.type))
                writeEncodedScalar(out, part, argument.value);
            else
                writePart(writer, out, part, argument.value, partNamespace(operation));
        }
    }
    out.writeEndElement();
    endEnvelope(out);
    return xml;
}

Response readResponseParts(const OperationBinding &operation, const QByteArray &xml, const RemotableTypeRegistry &types,
                           QDeadlineTimer deadline)
{
    EnvelopeReader envelope(xml);
    MarkupReader &in = envelope.stream();
    // Set before the first read, so that finding the body counts against the deadline too.
    in.setDeadline(deadline);
    if (!envelope.toBodyContent())
        envelope.fail(QStringLiteral("the SOAP body is empty"));
    // Has to precede the name check below, which would report a fault as a wrong response.
    if (in.name() == u"Fault" && in.namespaceUri() == soapEnvelopeNs)
        envelope.throwFault();
    const QString responseName = operation.name + QStringLiteral("Response");
    if (in.name() != responseName)
        envelope.fail(QStringLiteral("element %1: not a response of %2").arg(in.name().toString(), operation.name));
    Response response;
    // A separate flag, since a null result may be a nil that did arrive. The optionals in outputs
    // make the same distinction for the parameters.
    bool hasResult = false;
    std::vector<std::optional<Value>> outputs(operation.parameters.size());
    XmlReader reader(in, types);
    while (envelope.nextChild()) {
        const QStringView name = in.name();
        // The result is tried first. Once it is read, another element of the same name can still
        // match a returned parameter, and if none fits it is skipped.
        if (operation.result.type && !hasResult && name == operation.result.name) {
            response.result = readPart(reader, in, operation, operation.result);
            hasResult = true;
            continue;
        }
        const int index = operation.parameterIndex(name.toString());
        // The first element of a name counts. Repeated ones, parameters that are not returned and
        // unknown elements are skipped.
        if (index >= 0 && operation.parameters[std::size_t(index)].isReturned() && !outputs[std::size_t(index)])
            outputs[std::size_t(index)] = readPart(reader, in, operation, operation.parameters[std::size_t(index)]);
        else
            envelope.skipElement();
    }
    // Comes before the check for missing parts, so a broken document is reported as malformed and
    // not as incomplete.
    envelope.finish();
    // A part that did not come back is not a nil one: the answer is not what was declared.
    QStringList missing;
    if (operation.result.type && !hasResult)
        missing << operation.result.name;
    // Outputs are handed over in declared order, whatever order the answer had, and all missing
    // names are gathered for a single message.
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        if (!operation.parameters[i].isReturned())
            continue;
        if (outputs[i])
            response.outputs.push_back({operation.parameters[i].name, std::move(*outputs[i])});
        else
            missing << operation.parameters[i].name;
    }
    if (!missing.isEmpty())
        throw XmlError(QStringLiteral("element %1: the response has no %2").arg(responseName, missing.join(QStringLiteral(", "))));
    response.warnings = reader.warnings();
    return response;
}

Value readResponse(const OperationBinding &operation, const QByteArray &xml, const RemotableTypeRegistry &types,
                   QDeadlineTimer deadline)
{
    return std::move(readResponseParts(operation, xml, types, deadline).result);
}

// The counterpart of writeRequest. Arguments come back in document order, and a parameter that did
// not arrive is simply absent from them, so the caller has to look for what it needs.
Arguments readRequest(const OperationBinding &operation, const QByteArray &xml, const RemotableTypeRegistry &types)
{
    EnvelopeReader envelope(xml);
    MarkupReader &in = envelope.stream();
    if (!envelope.toBodyContent() || in.name() != operation.name)
        envelope.fail(QStringLiteral("the request is not one of %1").arg(operation.name));
    Arguments arguments;
    XmlReader reader(in, types);
    while (envelope.nextChild()) {
        const int index = operation.parameterIndex(in.name().toString());
        if (index < 0) {
            envelope.skipElement();
            continue;
        }
        const OperationBinding::Part &part = operation.parameters[std::size_t(index)];
        if (!part.isSent()) {  // an out parameter has nothing to say in a request
            envelope.skipElement();
            continue;
        }
        arguments.push_back({part.name, readPart(reader, in, operation, part)});
    }
    envelope.finish();
    return arguments;
}

// With no outputs given, returned parameters are left out of the response.
QByteArray writeResponse(const OperationBinding &operation, const Value &result, const RemotableTypeRegistry &types)
{
    return writeResponse(operation, result, {}, types);
}

QByteArray writeResponse(const OperationBinding &operation, const Value &result, const Arguments &outputs,
                         const RemotableTypeRegistry &types)
{
    QByteArray xml;
    MarkupWriter out(&xml);
    XmlWriter writer(out, types);
    startEnvelope(out);
    const QString tns = operation.interface.targetNamespace;
    if (operation.isDocumentStyle())
        out.writeDefaultNamespace(tns);
    declareNamespaces(out, partTypes(operation, false), types);
    out.writeStartElement(tns, operation.name + QStringLiteral("Response"));
    if (operation.result.type)
        writePart(writer, out, operation.result, result, partNamespace(operation));
    // The result comes first and the returned parameters follow in declared order. An output whose
    // name matches no returned parameter is not written.
    for (const OperationBinding::Part &part : operation.parameters)
        if (part.isReturned())
            for (const Argument &output : outputs)
                if (output.name == part.name)
                    writePart(writer, out, part, output.value, partNamespace(operation));
    out.writeEndElement();
    endEnvelope(out);
    return xml;
}

namespace {

// The answer as the tools show it: the result alone, or (wrapped) the
// response element with the result and every returned part. A nil shows as
// nil.
QByteArray answerXml(const OperationBinding &operation, const Value &result, const Arguments *outputs,
                     const RemotableTypeRegistry &types)
{
    QByteArray xml;
    MarkupWriter out(&xml);
    XmlWriter writer(out, types);
    writer.setShowingNil(true);
    out.writeStartDocument();
    out.writeNamespace(xsiNs, QStringLiteral("i"));
    const QString tns = partNamespace(operation);
    // RPC parts have an empty namespace, for which there is nothing to declare.
    if (!tns.isEmpty())
        out.writeDefaultNamespace(tns);
    // Parameter types are added here because partTypes gives the result alone for an answer, and
    // their namespaces should be declared once at the top.
    std::vector<const TypeInfo *> reached = partTypes(operation, false);
    if (outputs)
        for (const OperationBinding::Part &part : operation.parameters)
            if (part.isReturned())
                reached.push_back(part.type);
    declareNamespaces(out, reached, types);
    if (outputs)
        out.writeStartElement(tns, operation.name + QStringLiteral("Response"));
    // The part is taken by value so that the added option stays on the copy. Without it writePart
    // would leave a null out, and a reader could not tell that it had come back empty.
    const auto show = [&](OperationBinding::Part part, const Value &value) {
        part.options |= xoNillable;
        writePart(writer, out, part, value, tns);
    };
    if (operation.result.type)
        show(operation.result, result);
    if (outputs) {
        for (const OperationBinding::Part &part : operation.parameters)
            for (const Argument &output : *outputs)
                if (part.isReturned() && output.name == part.name)
                    show(part, output.value);
        out.writeEndElement();
    }
    out.writeEndDocument();
    return indented(xml);
}

} // namespace

QByteArray resultXml(const OperationBinding &operation, const Value &result, const RemotableTypeRegistry &types)
{
    return answerXml(operation, result, nullptr, types);
}

// The wrapper appears for operations that declare returned parameters, even if the response holds
// none. For the others this gives the same document as resultXml.
QByteArray responseXml(const OperationBinding &operation, const Response &response, const RemotableTypeRegistry &types)
{
    return answerXml(operation, response.result, operation.returnsParameters() ? &response.outputs : nullptr, types);
}

QByteArray writeFault(const QString &code, const QString &text, const QString &detail)
{
    QByteArray xml;
    MarkupWriter out(&xml);
    startEnvelope(out);
    out.writeStartElement(soapEnvelopeNs, QStringLiteral("Fault"));
    // A fault code is a qualified name. Client becomes s:Client with the envelope's prefix, while
    // a code that already has a colon is kept as given.
    out.writeTextElement(QStringLiteral("faultcode"), code.contains(u':') ? code : QStringLiteral("s:") + code);
    out.writeTextElement(QStringLiteral("faultstring"), text);
    if (!detail.isEmpty()) {
        out.writeStartElement(QStringLiteral("detail"));
        // The detail is a fragment and may have several top elements or none, so it is wrapped to
        // be parsed: <a/><b/> becomes <detail><a/><b/></detail>. Just the content is copied, into
        // the detail element opened above. Plain text must arrive escaped, as a bare ampersand is
        // malformed and gives an XmlError.
        MarkupReader in(QByteArray("<detail>") + detail.toUtf8() + QByteArray("</detail>"));
        in.readNext();
        MarkupCopy(in, out, [&in](QXmlStreamReader::TokenType token, int) {
            if (token == QXmlStreamReader::Invalid || token == QXmlStreamReader::DTD
                || token == QXmlStreamReader::EntityReference || token == QXmlStreamReader::EndDocument)
                throw XmlError(QStringLiteral("the fault detail is not well-formed: %1").arg(in.errorString()));
        }).copyContent();
        out.writeEndElement();
    }
    out.writeEndElement();
    endEnvelope(out);
    return xml;
}

// Call it right before the start element that is to carry the declarations. The set of seen types
// is shared by all the given types, so a namespace gets one prefix: two different ones become a1
// and a2.
void declareNamespaces(MarkupWriter &out, const std::vector<const TypeInfo *> &types,
                       const RemotableTypeRegistry &registry)
{
    QSet<const TypeInfo *> seen;
    QStringList namespaces;
    for (const TypeInfo *type : types)
        collectNamespaces(*type, registry, seen, namespaces);
    for (qsizetype i = 0; i < namespaces.size(); ++i)
        out.writeNamespace(namespaces[i], QStringLiteral("a%1").arg(i + 1));
}

// Reads no further than the first element of the body, enough to choose the binding for
// readRequest. An empty body gives an empty name, and the rest of the document is not checked
// here.
QString requestOperation(const QByteArray &xml)
{
    EnvelopeReader envelope(xml);
    return envelope.toBodyContent() ? envelope.stream().name().toString() : QString();
}

} // namespace soap
