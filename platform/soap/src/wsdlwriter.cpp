/*
 * Writes the WSDL 1.1 document of one registered interface. write() first resolves the operations
 * and runs their types through qname(), which places each registered type in the schema of its
 * namespace, gives it a name there and hands out namespace prefixes. Only then does output start:
 * schemas, messages, port type, binding and service. That order matters because the prefixes are
 * declared on the root element, so a namespace first met later would go undeclared. The binding
 * kind, taken from the interface, decides between wrapper elements, typed message parts and plain
 * HTTP.
 */
#include "soap/wsdlwriter.h"

#include "soap/envelope.h"
#include "soap/namespaces.h"

#include <QHash>
#include <QSet>
#include <QXmlStreamWriter>

#include <map>
#include <vector>

namespace soap {

namespace {

const QString wsdlNs = QStringLiteral("http://schemas.xmlsoap.org/wsdl/");
const QString soapNs = QStringLiteral("http://schemas.xmlsoap.org/wsdl/soap/");
const QString httpNs = QStringLiteral("http://schemas.xmlsoap.org/wsdl/http/");
const QString mimeNs = QStringLiteral("http://schemas.xmlsoap.org/wsdl/mime/");
const QString soapEncodingNs = QStringLiteral("http://schemas.xmlsoap.org/soap/encoding/");
const QString soapHttpTransport = QStringLiteral("http://schemas.xmlsoap.org/soap/http");
const QString xsNs = QString::fromUtf16(ns::XmlSchema);

enum class BindingKind { Document, Rpc, HttpGet, HttpPost };

// Document style is tested first, so such an interface stays Document even if its name ends in
// HttpGet; whatever matches no test is Rpc.
BindingKind bindingKind(const InterfaceRecord &intf)
{
    if (intf.isDocumentStyle())
        return BindingKind::Document;
    // The plain HTTP bindings of an .asmx service carry these suffixes.
    if (intf.name.endsWith(u"HttpGet"))
        return BindingKind::HttpGet;
    if (intf.name.endsWith(u"HttpPost"))
        return BindingKind::HttpPost;
    return BindingKind::Rpc;
}

struct QName {
    QString ns;
    QString local;
};

// The names of the other scalar types go into the schema as they stand, so each must be the name
// of an XML Schema type.
QString builtinName(const TypeInfo &type)
{
    switch (type.kind) {
    case Kind::XmlFragment:
    case Kind::Variant: return QStringLiteral("anyType");
    default: return QString::fromUtf8(type.name);
    }
}

// Byte arrays are left out of the array handling throughout: writeType() gives them a base64Binary
// simple type, with no item elements.
bool isByteArray(const TypeInfo &type)
{
    return type.kind == Kind::Array && type.item && type.item->kind == Kind::UInt8;
}

// One element of a sequence: a field, a parameter or an array item.
struct ElementDecl {
    QString name;
    // Null for the wrapper elements of document style, which writeSchemas() writes itself without
    // going through writeElement().
    const TypeInfo *type;
    bool optional;
    bool nillable;
    bool unbounded = false;
    QString itemName = {};  // arrays whose items are named otherwise than by the array type
};

class WsdlWriter {
public:
    // The interface and both registries are kept by reference and must outlive the writer.
    WsdlWriter(const InterfaceRecord &intf, const RemotableTypeRegistry &types, const InvokableClassRegistry &invokables)
        : m_intf(intf), m_types(types), m_invokables(invokables), m_kind(bindingKind(intf))
    {
    }

    QByteArray write(const QString &endpoint);

private:
    // The registered type that carries a class's XML form: a derived class
    // without fields of its own and with its base's XML name is its base.
    const TypeInfo &xmlClass(const TypeInfo &type) const
    {
        const TypeInfo *t = &type;
        // fieldCount includes the inherited fields, so equal counts mean that the class adds none:
        // with a base of 3 fields, a class of 3 under the same XML name gives way to the base, one
        // of 4 stays. The loop climbs through several such levels.
        while (t->base && t->fieldCount == t->base->fieldCount && m_types.xmlName(*t) == m_types.xmlName(*t->base))
            t = t->base;
        return *t;
    }

    // More than a lookup: the first call for a type also collects it, with all it refers to.
    // Scalars return early and are never collected.
    QName qname(const TypeInfo &type)
    {
        if (type.isScalar())
            return {xsNs, builtinName(type)};
        const TypeInfo &t = type.kind == Kind::Record ? xmlClass(type) : type;
        const auto record = m_types.record(t);
        if (!record)
            throw CallError(QStringLiteral("the type %1 is not registered").arg(QString::fromUtf8(t.name)));
        collect(t, record->namespaceUri, record->xmlName());
        // An anonymous type has no entry in m_typeNames, so its local name comes back empty;
        // writeElement() therefore asks isAnonymous() before it writes a reference.
        return {record->namespaceUri, m_typeNames.value(&t)};
    }
    bool isAnonymous(const TypeInfo &type) const
    {
        return type.kind == Kind::Record && m_anonymous.contains(&xmlClass(type));
    }

    // The item name that an array type gets by default; an array whose items carry this name can
    // refer to the named type instead of being written inline.
    QString defaultItemName(const TypeInfo &item) const
    {
        return item.isScalar() ? QString::fromUtf8(item.name) : m_types.xmlName(item);
    }

    void collect(const TypeInfo &type, const QString &ns, const QString &xmlName)
    {
        // Also ends the recursion for types that refer to themselves, since a type is entered
        // below before its fields are followed.
        if (m_typeNames.contains(&type) || m_anonymous.contains(&type))
            return;
        // The reference outlives the recursion below: a std::map keeps its entries in place when
        // other namespaces are added.
        Schema &schema = m_schemas[ns];
        // Called for its effect: the namespace gets its prefix now, in time for the declarations
        // on the root element.
        prefix(ns);
        const QString key = ns + u'\n' + xmlName;
        // Just records without a base can go nameless; a derived class, an array or an enumeration
        // whose name is taken gets another name below.
        if (m_schemaNames.contains(key) && type.kind == Kind::Record && !type.base) {
            // A second type of one XML name in one namespace (nested types of
            // the outside contract): declared where it is used, without a
            // name, as the outside contract does; the elements keep their names.
            m_anonymous.insert(&type);
        } else {
            QString name = xmlName;
            // A taken name is replaced by the type's own name, then by that with a number from 3
            // on. If Item and TItem are both taken in the namespace, a type called TItem becomes
            // TItem3.
            for (int n = 2; m_schemaNames.contains(ns + u'\n' + name); ++n)
                name = n == 2 ? QString::fromUtf8(type.name) : QString::fromUtf8(type.name) + QString::number(n);
            m_schemaNames.insert(ns + u'\n' + name);
            m_typeNames.insert(&type, name);
            schema.types.push_back(&type);
        }
        // What the type refers to is collected as well.
        if (type.kind == Kind::Record) {
            if (type.base)
                use(schema, ns, qname(*type.base));
            // Starts at 0, so inherited fields are followed too and their namespaces imported
            // here, although writeType() leaves writing them to the base.
            for (int i = 0; i < type.fieldCount; ++i)
                use(schema, ns, qname(*type.fields[i].type));
        } else if (type.kind == Kind::Array && !isByteArray(type)) {
            use(schema, ns, qname(*type.item));
        }
    }

    struct Schema {
        std::vector<const TypeInfo *> types;
        std::vector<std::pair<ElementDecl, std::vector<ElementDecl>>> wrappers;  // document style
        QSet<QString> imports;
    };

    void use(Schema &schema, const QString &ns, const QName &name)
    {
        // The built-in types need no import, nor does a schema's own namespace.
        if (name.ns != ns && name.ns != xsNs)
            schema.imports.insert(name.ns);
    }

    QString prefix(const QString &ns)
    {
        if (ns == xsNs)
            return QStringLiteral("xs");
        if (ns == m_intf.targetNamespace)
            return QStringLiteral("tns");
        auto it = m_prefixes.find(ns);
        if (it == m_prefixes.end()) {
            // The size is read before the insertion, so the first namespace becomes q1 and the
            // next q2.
            it = m_prefixes.insert(ns, QStringLiteral("q%1").arg(m_prefixes.size() + 1));
            // QHash has no fixed order; this list lets write() declare the prefixes in the order
            // they were given.
            m_prefixOrder.push_back(ns);
        }
        return *it;
    }
    QString ref(const QName &name) { return prefix(name.ns) + u':' + name.local; }

    void writeSchemas(QXmlStreamWriter &out);
    void writeElement(QXmlStreamWriter &out, const QString &schemaNs, const ElementDecl &element);
    void writeType(QXmlStreamWriter &out, const QString &ns, const TypeInfo &type);
    void writeSequence(QXmlStreamWriter &out, const QString &ns, const TypeInfo &type, int from);
    ElementDecl fieldElement(const TypeInfo &type, int index) const;

    const InterfaceRecord &m_intf;
    const RemotableTypeRegistry &m_types;
    const InvokableClassRegistry &m_invokables;
    BindingKind m_kind;
    // Sorted by namespace, which fixes the order of the schemas in the output.
    std::map<QString, Schema> m_schemas;
    QHash<const TypeInfo *, QString> m_typeNames;  // name in the schema
    QSet<const TypeInfo *> m_anonymous;             // declared inline where used
    QSet<QString> m_schemaNames;                    // namespace + '\n' + name
    QHash<QString, QString> m_prefixes;
    std::vector<QString> m_prefixOrder;
};

ElementDecl WsdlWriter::fieldElement(const TypeInfo &type, int index) const
{
    const FieldInfo &field = type.fields[index];
    ElementDecl e{QString::fromUtf8(field.name), field.type, bool(field.options & xoOptional),
                  bool(field.options & xoNillable)};
    if (field.type->kind == Kind::Array && !isByteArray(*field.type)) {
        const QString item = m_types.externalPropName(type, e.name);
        // An item name equal to the default is dropped, so the field can refer to the named array
        // type instead of spelling out an inline one.
        if (!item.isEmpty() && item != defaultItemName(*field.type->item))
            e.itemName = item;
    }
    return e;
}

// Attributes must all be written before the first child element, so the type attribute or the
// inline type comes last.
void WsdlWriter::writeElement(QXmlStreamWriter &out, const QString &schemaNs, const ElementDecl &e)
{
    out.writeStartElement(xsNs, QStringLiteral("element"));
    if (e.optional)
        out.writeAttribute(QStringLiteral("minOccurs"), QStringLiteral("0"));
    if (e.unbounded)
        out.writeAttribute(QStringLiteral("maxOccurs"), QStringLiteral("unbounded"));
    out.writeAttribute(QStringLiteral("name"), e.name);
    if (e.nillable)
        out.writeAttribute(QStringLiteral("nillable"), QStringLiteral("true"));
    // A second record type under a taken name is spelled out in place from field 0; it has no
    // base, so no field is left out.
    if (e.itemName.isEmpty() && isAnonymous(*e.type)) {
        const TypeInfo &type = xmlClass(*e.type);
        out.writeStartElement(xsNs, QStringLiteral("complexType"));
        writeSequence(out, schemaNs, type, 0);
        out.writeEndElement();
    } else if (e.itemName.isEmpty()) {
        out.writeAttribute(QStringLiteral("type"), ref(qname(*e.type)));
    } else {
        // Items named otherwise than by their array type: an anonymous array.
        const QName array = qname(*e.type);
        out.writeStartElement(xsNs, QStringLiteral("complexType"));
        out.writeStartElement(xsNs, QStringLiteral("sequence"));
        // The inner declaration leaves itemName empty, so the inner call takes one of the two
        // branches above, not this one.
        writeElement(out, schemaNs, {e.itemName, e.type->item, true, e.type->item->kind == Kind::Record, true});
        out.writeEndElement();
        out.writeEndElement();
        Q_UNUSED(array);
    }
    out.writeEndElement();
}

// Writes the fields from index from on; a derived class passes its base's field count, since the
// extension already brings the inherited ones.
void WsdlWriter::writeSequence(QXmlStreamWriter &out, const QString &ns, const TypeInfo &type, int from)
{
    out.writeStartElement(xsNs, QStringLiteral("sequence"));
    for (int i = from; i < type.fieldCount; ++i) {
        const FieldInfo &field = type.fields[i];
        if (field.type->kind == Kind::XmlFragment && (field.options & xoElementRef)) {
            // Markup of its own without a wrapper (a .NET data set's schema and
            // content): any elements, checked by whoever knows them.
            out.writeEmptyElement(xsNs, QStringLiteral("any"));
            out.writeAttribute(QStringLiteral("minOccurs"), QStringLiteral("0"));
            out.writeAttribute(QStringLiteral("maxOccurs"), QStringLiteral("unbounded"));
            out.writeAttribute(QStringLiteral("namespace"), QStringLiteral("##any"));
            out.writeAttribute(QStringLiteral("processContents"), QStringLiteral("lax"));
            continue;
        }
        writeElement(out, ns, fieldElement(type, i));
    }
    out.writeEndElement();
}

void WsdlWriter::writeType(QXmlStreamWriter &out, const QString &ns, const TypeInfo &type)
{
    const QString name = m_typeNames.value(&type);
    switch (type.kind) {
    case Kind::Record: {
        out.writeStartElement(xsNs, QStringLiteral("complexType"));
        out.writeAttribute(QStringLiteral("name"), name);
        int from = 0;
        if (type.base) {
            // Inherited fields come first in the field table: with 2 in the base and 5 in all,
            // indexes 2 to 4 are written here.
            from = type.base->fieldCount;
            out.writeStartElement(xsNs, QStringLiteral("complexContent"));
            out.writeStartElement(xsNs, QStringLiteral("extension"));
            out.writeAttribute(QStringLiteral("base"), ref(qname(*type.base)));
        }
        writeSequence(out, ns, type, from);
        if (type.base) {
            out.writeEndElement();
            out.writeEndElement();
        }
        out.writeEndElement();
        break;
    }
    case Kind::Array:
        if (isByteArray(type)) {
            out.writeStartElement(xsNs, QStringLiteral("simpleType"));
            out.writeAttribute(QStringLiteral("name"), name);
            // writeEmptyElement() still takes attributes until the next element is written, and
            // needs no writeEndElement(); the one below closes the simpleType.
            out.writeEmptyElement(xsNs, QStringLiteral("restriction"));
            out.writeAttribute(QStringLiteral("base"), QStringLiteral("xs:base64Binary"));
            out.writeEndElement();
        } else {
            out.writeStartElement(xsNs, QStringLiteral("complexType"));
            out.writeAttribute(QStringLiteral("name"), name);
            out.writeStartElement(xsNs, QStringLiteral("sequence"));
            const TypeInfo &item = *type.item;
            // Array items are optional and unbounded, so an empty array is an element without
            // children.
            writeElement(out, ns, {defaultItemName(item), &item, true,
                                   item.kind == Kind::Record || item.kind == Kind::String, true});
            out.writeEndElement();
            out.writeEndElement();
        }
        break;
    case Kind::Enumeration:
        out.writeStartElement(xsNs, QStringLiteral("simpleType"));
        out.writeAttribute(QStringLiteral("name"), name);
        out.writeStartElement(xsNs, QStringLiteral("restriction"));
        out.writeAttribute(QStringLiteral("base"), QStringLiteral("xs:string"));
        // Members are written in table order; the table index is the value that parseScalar()
        // stores for a name.
        for (int i = 0; i < type.memberCount; ++i) {
            out.writeEmptyElement(xsNs, QStringLiteral("enumeration"));
            out.writeAttribute(QStringLiteral("value"), QString::fromUtf8(type.members[i]));
        }
        out.writeEndElement();
        out.writeEndElement();
        break;
    // Scalars do not get here, as qname() returns before collecting them.
    default:
        break;
    }
}

void WsdlWriter::writeSchemas(QXmlStreamWriter &out)
{
    out.writeStartElement(wsdlNs, QStringLiteral("types"));
    for (auto &[ns, schema] : m_schemas) {
        out.writeStartElement(xsNs, QStringLiteral("schema"));
        out.writeAttribute(QStringLiteral("elementFormDefault"), QStringLiteral("qualified"));
        out.writeAttribute(QStringLiteral("targetNamespace"), ns);
        // A QSet has no fixed order; sorting makes the document come out the same each time.
        QStringList imports(schema.imports.begin(), schema.imports.end());
        imports.sort();
        for (const QString &import : imports) {
            out.writeEmptyElement(xsNs, QStringLiteral("import"));
            out.writeAttribute(QStringLiteral("namespace"), import);
        }
        // A schema may declare a global element name once. With an operation GetItem and a type
        // GetItem, the wrapper keeps the name and the type gets no element of its own.
        QSet<QString> elementNames;
        for (const auto &[wrapper, parts] : schema.wrappers) {
            elementNames.insert(wrapper.name);
            out.writeStartElement(xsNs, QStringLiteral("element"));
            out.writeAttribute(QStringLiteral("name"), wrapper.name);
            out.writeStartElement(xsNs, QStringLiteral("complexType"));
            out.writeStartElement(xsNs, QStringLiteral("sequence"));
            for (const ElementDecl &part : parts)
                writeElement(out, ns, part);
            out.writeEndElement();
            out.writeEndElement();
            out.writeEndElement();
        }
        // The types may grow while they are written (types reached only through
        // anonymous arrays); iterate by index.
        for (std::size_t i = 0; i < schema.types.size(); ++i)
            writeType(out, ns, *schema.types[i]);
        // Every named type has a global element of its name, as WCF declares them.
        for (std::size_t i = 0; i < schema.types.size(); ++i) {
            const QString name = m_typeNames.value(schema.types[i]);
            if (elementNames.contains(name))
                continue;
            elementNames.insert(name);
            out.writeEmptyElement(xsNs, QStringLiteral("element"));
            out.writeAttribute(QStringLiteral("name"), name);
            out.writeAttribute(QStringLiteral("nillable"), QStringLiteral("true"));
            out.writeAttribute(QStringLiteral("type"), ref({ns, name}));
        }
        out.writeEndElement();
    }
    out.writeEndElement();
}

QByteArray WsdlWriter::write(const QString &endpoint)
{
    const InterfaceDecl &decl = *m_intf.decl;
    const QString tns = m_intf.targetNamespace;
    // The external name wins; it names the port type and is the stem of the message, binding,
    // service and port names.
    const QString name = m_intf.externalName.isEmpty() ? m_intf.name : m_intf.externalName;

    // Operations first: they decide which types and namespaces take part.
    std::vector<OperationBinding> operations;
    // Operations are resolved under the interface's internal name, not the external one used in
    // the output.
    for (int i = 0; i < decl.operationCount; ++i)
        operations.push_back(OperationBinding::resolve(m_intf.name, QString::fromUtf8(decl.operations[i].name), m_invokables, m_types));
    // Makes sure the target namespace has a schema for the wrappers; an entry that stays empty is
    // removed again below.
    m_schemas[tns];
    const auto partElement = [&](const OperationBinding::Part &p) {
        // Parts are declared optional whatever their flags say; only nillable follows the options.
        ElementDecl e{p.name, p.type, true, bool(p.options & xoNillable)};
        if (p.type->kind == Kind::Array && !isByteArray(*p.type) && p.itemName != defaultItemName(*p.type->item))
            e.itemName = p.itemName;
        return e;
    };
    for (const OperationBinding &op : operations) {
        // Done for every binding kind: for Rpc and plain HTTP this is what collects the types and
        // prefixes that the messages refer to.
        for (const auto &p : op.parameters)
            qname(*p.type);
        if (op.result.type)
            qname(*op.result.type);
        if (m_kind == BindingKind::Document) {
            Schema &schema = m_schemas[tns];
            std::vector<ElementDecl> in, out;
            // The result goes ahead of the returned parameters, in the response wrapper here and
            // in the Rpc message below.
            if (op.result.type) {
                out.push_back(partElement(op.result));
                use(schema, tns, qname(*op.result.type));
            }
            for (const auto &p : op.parameters) {
                if (p.isSent())
                    in.push_back(partElement(p));
                if (p.isReturned())
                    out.push_back(partElement(p));
                use(schema, tns, qname(*p.type));
            }
            // Wrappers have no type of their own; their parts become an inline sequence. Each
            // operation gives two, such as GetItem and GetItemResponse, and the messages refer to
            // them by exactly these names.
            schema.wrappers.push_back({{op.name, nullptr, false, false}, in});
            schema.wrappers.push_back({{op.name + QStringLiteral("Response"), nullptr, false, false}, out});
        }
    }
    // For instance an Rpc interface that uses nothing but scalars has nothing to declare here, and
    // an empty schema is left out.
    if (m_schemas[tns].types.empty() && m_schemas[tns].wrappers.empty())
        m_schemas.erase(tns);

    QByteArray xml;
    QXmlStreamWriter out(&xml);
    out.setAutoFormatting(true);
    out.writeStartDocument();
    // writeNamespace() before any element is open puts the declarations on the next start element,
    // here definitions. From this point on no new prefix may come up.
    out.writeNamespace(wsdlNs, QStringLiteral("wsdl"));
    out.writeNamespace(soapNs, QStringLiteral("soap"));
    out.writeNamespace(httpNs, QStringLiteral("http"));
    out.writeNamespace(mimeNs, QStringLiteral("mime"));
    out.writeNamespace(xsNs, QStringLiteral("xs"));
    out.writeNamespace(tns, QStringLiteral("tns"));
    // The xs and tns prefixes never enter this list, because prefix() returns them before it
    // records anything.
    for (const QString &ns : m_prefixOrder)
        out.writeNamespace(ns, m_prefixes.value(ns));
    out.writeStartElement(wsdlNs, QStringLiteral("definitions"));
    out.writeAttribute(QStringLiteral("name"), name);
    out.writeAttribute(QStringLiteral("targetNamespace"), tns);
    writeSchemas(out);

    // A part points either to a global element or to a type, depending on elements, which holds
    // for the whole message.
    const auto message = [&](const QString &messageName, const std::vector<std::pair<QString, QString>> &parts,
                             bool elements) {
        out.writeStartElement(wsdlNs, QStringLiteral("message"));
        out.writeAttribute(QStringLiteral("name"), messageName);
        for (const auto &[part, type] : parts) {
            out.writeEmptyElement(wsdlNs, QStringLiteral("part"));
            out.writeAttribute(QStringLiteral("name"), part);
            out.writeAttribute(elements ? QStringLiteral("element") : QStringLiteral("type"), type);
        }
        out.writeEndElement();
    };
    const auto inName = [&](const OperationBinding &op) { return name + u'_' + op.name + QStringLiteral("_InputMessage"); };
    const auto outName = [&](const OperationBinding &op) { return name + u'_' + op.name + QStringLiteral("_OutputMessage"); };
    const bool http = m_kind == BindingKind::HttpGet || m_kind == BindingKind::HttpPost;
    // Over plain HTTP an operation without a result is one-way: it gets no output message, no
    // output in the port type and none in the binding. All three places must ask this same
    // question.
    const auto hasOutput = [&](const OperationBinding &op) { return !(http && !op.result.type); };
    for (const OperationBinding &op : operations) {
        if (m_kind == BindingKind::Document) {
            message(inName(op), {{QStringLiteral("parameters"), QStringLiteral("tns:") + op.name}}, true);
            message(outName(op), {{QStringLiteral("parameters"), QStringLiteral("tns:") + op.name + QStringLiteral("Response")}}, true);
            continue;
        }
        // In-out parameters travel both ways, out parameters only back.
        std::vector<std::pair<QString, QString>> in, back;
        for (const auto &p : op.parameters)
            if (p.isSent())
                in.push_back({p.name, ref(qname(*p.type))});
        message(inName(op), in, false);
        if (!hasOutput(op))
            continue;
        if (http) {  // the answer is the result's own element
            // The part name Body is repeated in the binding's mimeXml element and must match it.
            message(outName(op), {{QStringLiteral("Body"), ref(qname(*op.result.type))}}, true);
            continue;
        }
        if (op.result.type)
            back.push_back({op.result.name, ref(qname(*op.result.type))});
        for (const auto &p : op.parameters)
            if (p.isReturned())
                back.push_back({p.name, ref(qname(*p.type))});
        message(outName(op), back, false);
    }

    out.writeStartElement(wsdlNs, QStringLiteral("portType"));
    out.writeAttribute(QStringLiteral("name"), name);
    for (const OperationBinding &op : operations) {
        out.writeStartElement(wsdlNs, QStringLiteral("operation"));
        out.writeAttribute(QStringLiteral("name"), op.name);
        // Input before output: in WSDL 1.1 this order marks a request with a response.
        out.writeEmptyElement(wsdlNs, QStringLiteral("input"));
        out.writeAttribute(QStringLiteral("message"), QStringLiteral("tns:") + inName(op));
        if (hasOutput(op)) {
            out.writeEmptyElement(wsdlNs, QStringLiteral("output"));
            out.writeAttribute(QStringLiteral("message"), QStringLiteral("tns:") + outName(op));
        }
        out.writeEndElement();
    }
    out.writeEndElement();

    const QString bindingName = name + QStringLiteral("Binding");
    out.writeStartElement(wsdlNs, QStringLiteral("binding"));
    out.writeAttribute(QStringLiteral("name"), bindingName);
    out.writeAttribute(QStringLiteral("type"), QStringLiteral("tns:") + name);
    if (http) {
        out.writeEmptyElement(httpNs, QStringLiteral("binding"));
        out.writeAttribute(QStringLiteral("verb"), m_kind == BindingKind::HttpGet ? QStringLiteral("GET") : QStringLiteral("POST"));
    } else {
        out.writeEmptyElement(soapNs, QStringLiteral("binding"));
        out.writeAttribute(QStringLiteral("transport"), soapHttpTransport);
        out.writeAttribute(QStringLiteral("style"), m_kind == BindingKind::Document ? QStringLiteral("document") : QStringLiteral("rpc"));
    }
    // Shared by input and output so that both state the same use; encoded bodies also name the
    // namespace and the encoding, literal ones take theirs from the schema.
    const auto body = [&] {
        out.writeEmptyElement(soapNs, QStringLiteral("body"));
        if (m_kind == BindingKind::Document) {
            out.writeAttribute(QStringLiteral("use"), QStringLiteral("literal"));
        } else {
            out.writeAttribute(QStringLiteral("use"), QStringLiteral("encoded"));
            out.writeAttribute(QStringLiteral("namespace"), tns);
            out.writeAttribute(QStringLiteral("encodingStyle"), soapEncodingNs);
        }
    };
    for (const OperationBinding &op : operations) {
        out.writeStartElement(wsdlNs, QStringLiteral("operation"));
        out.writeAttribute(QStringLiteral("name"), op.name);
        if (http) {
            out.writeEmptyElement(httpNs, QStringLiteral("operation"));
            // A path relative to the address in the service's port.
            out.writeAttribute(QStringLiteral("location"), u'/' + op.name);
        } else {
            out.writeEmptyElement(soapNs, QStringLiteral("operation"));
            out.writeAttribute(QStringLiteral("soapAction"), op.soapAction);
            out.writeAttribute(QStringLiteral("style"), m_kind == BindingKind::Document ? QStringLiteral("document") : QStringLiteral("rpc"));
        }
        out.writeStartElement(wsdlNs, QStringLiteral("input"));
        if (m_kind == BindingKind::HttpGet) {
            out.writeEmptyElement(httpNs, QStringLiteral("urlEncoded"));
        } else if (m_kind == BindingKind::HttpPost) {
            out.writeEmptyElement(mimeNs, QStringLiteral("content"));
            out.writeAttribute(QStringLiteral("type"), QStringLiteral("application/x-www-form-urlencoded"));
        } else {
            body();
        }
        out.writeEndElement();
        if (hasOutput(op)) {
            out.writeStartElement(wsdlNs, QStringLiteral("output"));
            if (http) {
                out.writeEmptyElement(mimeNs, QStringLiteral("mimeXml"));
                out.writeAttribute(QStringLiteral("part"), QStringLiteral("Body"));
            } else {
                body();
            }
            out.writeEndElement();
        }
        out.writeEndElement();
    }
    out.writeEndElement();

    {
        // Toolkits list a service's operations through its port, so there is
        // always one: the address given, the module's endpoint setting, or a
        // placeholder that can never be reached.
        const QString settingKey = m_intf.module + QStringLiteral("/endpoint");
        // The caller's endpoint wins over the setting; with neither, the address stays empty and
        // the placeholder below is used.
        QString address = endpoint.isEmpty() ? setting(settingKey, QString()) : endpoint;
        out.writeStartElement(wsdlNs, QStringLiteral("service"));
        out.writeAttribute(QStringLiteral("name"), name + QStringLiteral("Service"));
        if (address.isEmpty()) {
            // Underscores are not allowed in host names, so a module Sales_Orders gives the host
            // label sales-orders.
            address = QStringLiteral("https://%1.invalid/%2").arg(m_intf.module.toLower().replace(u'_', u'-'), name);
            out.writeComment(QStringLiteral(" No address is configured for this service: %1 is a placeholder "
                                            "(.invalid names never resolve). Replace it with the service's address, "
                                            "or give the address when the document is written (the setting %2). ")
                                 .arg(address, settingKey));
        }
        out.writeStartElement(wsdlNs, QStringLiteral("port"));
        out.writeAttribute(QStringLiteral("name"), name + QStringLiteral("Port"));
        out.writeAttribute(QStringLiteral("binding"), QStringLiteral("tns:") + bindingName);
        out.writeEmptyElement(http ? httpNs : soapNs, QStringLiteral("address"));
        out.writeAttribute(QStringLiteral("location"), address);
        out.writeEndElement();
        out.writeEndElement();
    }
    out.writeEndElement();
    out.writeEndDocument();
    return xml;
}

} // namespace

// Fails with a CallError for an unknown name or an interface without a declaration, because
// write() reads the operations from there. Each call uses a fresh writer, so names and prefixes
// start anew.
QByteArray writeWsdl(const QString &interfaceName, const QString &endpoint, const InvokableClassRegistry &invokables,
                     const RemotableTypeRegistry &types)
{
    const std::optional<InterfaceRecord> intf = invokables.interfaceByName(interfaceName);
    if (!intf || !intf->decl)
        throw CallError(QStringLiteral("no interface %1 is registered").arg(interfaceName));
    return WsdlWriter(*intf, types, invokables).write(endpoint);
}

} // namespace soap
