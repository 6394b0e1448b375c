/*
 * Turns a remotable record into XML text, driven by the type descriptions of its class. Element
 * names and namespaces come from the registry through classXml(), which caches them per class, and
 * writeFields() then walks the fields and hands each value to writeValue(). That function writes
 * scalars directly and calls writeFields() again for a nested record, so an object tree is written
 * depth first. All parts append to the one output writer, so the order of calls is the order of
 * the document. An XmlError can leave elements open in that output.
 */
#include "soap/xmlwriter.h"

#include "soap/namespaces.h"
#include "soap/xmlerror.h"

#include "markupcopy.h"

#include <QHash>
#include <QLocale>

#include <charconv>
#include <cmath>
#include <cstring>
#include <unordered_map>

namespace soap {

namespace {

const QString xsiNamespace = QString::fromUtf16(ns::XmlSchemaInstance);

QString enumerationText(qint64 ordinal, const TypeInfo &type)
{
    // The check must come before the member table is indexed. With three members, ordinals 0 to 2
    // pass, while -1 and 3 throw.
    if (ordinal < 0 || ordinal >= type.memberCount)
        throw XmlError(QStringLiteral("%1 is not an ordinal of the enumeration %2")
                           .arg(ordinal)
                           .arg(QString::fromUtf8(type.name)));
    return QString::fromUtf8(type.members[ordinal]);
}

QString doubleText(double value)
{
    // XML Schema spells the special values NaN, INF and -INF, whereas QString::number would give
    // nan and inf.
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    // The shortest digits that read back as the same double: 0.1 gives "0.1", not a run of 17
    // digits.
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// A short ASCII text as UTF-16 in the buffer; a null view when it is longer
// or not ASCII.
template<std::size_t N> QStringView widened(const char *text, std::size_t size, char16_t (&buffer)[N])
{
    if (size > N)
        return {};
    for (std::size_t i = 0; i < size; ++i) {
        // Where char is signed, a byte such as 0xC3 is negative and would pass the comparison
        // without the cast.
        if (uchar(text[i]) >= 0x80)
            return {};
        buffer[i] = char16_t(text[i]);
    }
    // Empty text gives an empty view that still points at the buffer, so it is not null and
    // callers can tell it from a refusal.
    return QStringView(buffer, qsizetype(size));
}

} // namespace

// A value that doesn't hold the C++ type expected for its kind yields a default instead of an
// error: false, 0 or an empty string. An enumeration then takes ordinal 0, which still has to be
// within its members. Arrays and records have no scalar text and give an empty string.
QString scalarText(const Value &value, const TypeInfo &type)
{
    switch (type.kind) {
    case Kind::Boolean:
        return value.get<bool>() && *value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    case Kind::UInt8:
    case Kind::Int16:
    case Kind::Int32:
    case Kind::Int64:
        return QString::number(value.get<qint64>() ? *value.get<qint64>() : 0);
    case Kind::Double:
        return doubleText(value.get<double>() ? *value.get<double>() : 0.0);
    case Kind::Decimal:
        return value.get<Decimal>() ? value.get<Decimal>()->toString() : QString();
    case Kind::DateTime:
        return value.get<QDateTime>() ? value.get<QDateTime>()->toString(Qt::ISODateWithMs) : QString();
    case Kind::Bytes:
        return value.get<QByteArray>() ? QString::fromLatin1(value.get<QByteArray>()->toBase64()) : QString();
    case Kind::Enumeration:
        return enumerationText(value.get<qint64>() ? *value.get<qint64>() : 0, type);
    case Kind::String:
    case Kind::Variant:
    case Kind::XmlFragment:
        return value.get<QString>() ? *value.get<QString>() : QString();
    case Kind::Array:
    case Kind::Record:
        break;
    }
    return {};
}

// What the writer needs of a class, looked up in the registry once.
struct XmlWriter::ClassXml {
    QString namespaceUri;
    QString xmlName;
    std::vector<QString> fieldNames;
    std::vector<QString> itemNames;       // array fields: the item element name
    std::vector<QString> itemNamespaces;  // array fields: the array type's namespace
};

// Node-based: a reference to an entry stays valid while nested classes are added.
struct XmlWriter::Cache {
    // Keyed by the address of the type description, not by its name, so a description has to stay
    // at the same address while the cache is in use.
    std::unordered_map<const TypeInfo *, ClassXml> classes;
};

XmlWriter::XmlWriter(MarkupWriter &out, const RemotableTypeRegistry &types)
    : m_out(out), m_types(types), m_cache(std::make_shared<Cache>())
{
}

const XmlWriter::ClassXml &XmlWriter::classXml(const TypeInfo &type)
{
    auto it = m_cache->classes.find(&type);
    if (it != m_cache->classes.end())
        return it->second;
    const std::optional<TypeRecord> record = m_types.record(type);
    if (!record)
        throw XmlError(QStringLiteral("the class %1 is not registered").arg(QString::fromUtf8(type.name)));
    ClassXml xml{record->namespaceUri, record->xmlName(), {}, {}, {}};
    for (int i = 0; i < type.fieldCount; ++i) {
        const FieldInfo &field = type.fields[i];
        xml.fieldNames.push_back(QString::fromUtf8(field.name));
        QString itemName, itemNamespace;
        if (field.type->kind == Kind::Array) {
            const TypeInfo &item = *field.type->item;
            // The item name is the registered external name of the property if there is one.
            // Otherwise a scalar item uses its type name and a class item its registered XML name.
            itemName = m_types.externalPropName(type, xml.fieldNames.back());
            if (itemName.isEmpty())
                itemName = item.isScalar() ? QString::fromUtf8(item.name) : m_types.xmlName(item);
            const std::optional<TypeRecord> array = m_types.record(*field.type);
            itemNamespace = array ? array->namespaceUri : record->namespaceUri;
        }
        // Also done for fields that aren't arrays, with empty strings, because skipping them would
        // shift the index of later array fields.
        xml.itemNames.push_back(itemName);
        xml.itemNamespaces.push_back(itemNamespace);
    }
    return m_cache->classes.emplace(&type, std::move(xml)).first->second;
}

void XmlWriter::writeNil(const QString &namespaceUri, const QString &name)
{
    // The element comes first because the nil attribute attaches to the tag just written.
    m_out.writeEmptyElement(namespaceUri, name);
    m_out.writeAttribute(xsiNamespace, QStringLiteral("nil"), QStringLiteral("true"));
}

void XmlWriter::writeRecord(const Remotable &record)
{
    const ClassXml &xml = classXml(record.typeInfo());
    writeRecord(record, xml.namespaceUri, xml.xmlName);
}

void XmlWriter::writeRecord(const Remotable &record, const QString &namespaceUri, const QString &name)
{
    m_out.writeStartElement(namespaceUri, name);
    writeFields(record, classXml(record.typeInfo()));
    m_out.writeEndElement();
}

// The xml argument must describe the record's own class, since its names are picked by the
// record's field index.
void XmlWriter::writeFields(const Remotable &record, const ClassXml &xml)
{
    for (int i = 0; i < record.fieldCount(); ++i) {
        // An unspecified field leaves no trace in the output, not even a nil element.
        if (!record.isSpecified(i))
            continue;
        const FieldInfo &field = record.fieldInfo(i);
        const Value &value = record.fieldValue(i);
        if (field.type->kind == Kind::Array) {
            m_out.writeStartElement(xml.namespaceUri, xml.fieldNames[std::size_t(i)]);
            // The enclosing element is written even for a null or empty array. Items are passed as
            // nillable so that a null one keeps its place: three items with a null second still
            // give three elements.
            if (const Array *array = value.get<Array>())
                for (int k = 0; k < array->size(); ++k)
                    writeValue(array->at(k), *field.type->item, xoNillable, xml.itemNamespaces[std::size_t(i)],
                               xml.itemNames[std::size_t(i)]);
            m_out.writeEndElement();
        } else if (field.type->kind == Kind::XmlFragment && (field.options & xoElementRef)) {
            // The fragment brings its own element, so no name is passed and writeValue() adds no
            // wrapper.
            writeValue(value, *field.type, field.options, QString(), QString());
        } else {
            writeValue(value, *field.type, field.options, xml.namespaceUri, xml.fieldNames[std::size_t(i)]);
        }
    }
}

void XmlWriter::writeValue(const Value &value, const TypeInfo &type, XmlOptions options,
                           const QString &namespaceUri, const QString &name)
{
    if (value.isNull()) {
        // Nothing to write for a missing object unless nil is allowed.
        if ((options & xoNillable) || (m_showingNil && !name.isEmpty()))
            writeNil(namespaceUri, name);
        return;
    }
    // Without this branch an Int32 field that kept the text "abc" would be written as 0. The
    // excluded kinds are handled by their own cases below.
    if (const QString *kept = value.get<QString>(); kept && type.kind != Kind::String && type.kind != Kind::Variant
        && type.kind != Kind::XmlFragment && type.kind != Kind::Record && type.kind != Kind::Array) {
        // The text of a value that did not fit its guessed type, written back as it came.
        m_out.writeTextElement(namespaceUri, name, *kept);
        return;
    }
    switch (type.kind) {
    case Kind::Record: {
        const Remotable &record = **value.get<RecordPtr>();
        m_out.writeStartElement(namespaceUri, name);
        const ClassXml &xml = classXml(record.typeInfo());
        // Fields follow the actual class, so those added by a derived class are written too.
        if (&record.typeInfo() != &type) {
            // A derived class in a field of its base: name the actual XML type
            // when it differs (a numbered class and its derived class share one).
            const ClassXml &declared = classXml(type);
            if (declared.xmlName != xml.xmlName || declared.namespaceUri != xml.namespaceUri) {
                // The type name is plain text inside an attribute value, so its prefix has to be
                // declared explicitly. The result looks like xsi:type="t:Derived".
                m_out.writeNamespace(xml.namespaceUri, QStringLiteral("t"));
                m_out.writeAttribute(xsiNamespace, QStringLiteral("type"), QStringLiteral("t:") + xml.xmlName);
            }
        }
        writeFields(record, xml);
        m_out.writeEndElement();
        return;
    }
    case Kind::XmlFragment: {
        // Markup carried as text: parsed and copied, so the output stays well-formed.
        const bool wrapped = !(options & xoElementRef);
        if (wrapped)
            m_out.writeStartElement(namespaceUri, name);
        // The added root lets content with several top-level nodes, such as two sibling elements
        // or bare text, parse as one document.
        MarkupReader in(QByteArray("<fragment>") + value.get<QString>()->toUtf8() + QByteArray("</fragment>"));
        in.readNext();  // <fragment>
        MarkupCopy copy(in, m_out, [&in, &name](QXmlStreamReader::TokenType token, int) {
            if (token == QXmlStreamReader::Invalid || token == QXmlStreamReader::DTD
                || token == QXmlStreamReader::EntityReference || token == QXmlStreamReader::EndDocument)
                throw XmlError(QStringLiteral("element %1: the XML content is not well-formed: %2")
                                   .arg(name, in.errorString()));
        });
        copy.copyContent();
        if (wrapped)
            m_out.writeEndElement();
        return;
    }
    case Kind::Array:
        // Reached when the items of an array are arrays themselves, as writeFields() handles only
        // the outer level.
        throw XmlError(QStringLiteral("element %1: arrays are written as fields").arg(name));
    case Kind::UInt8:
    case Kind::Int16:
    case Kind::Int32:
    case Kind::Int64:
    case Kind::Enumeration: {
        // Numbers and member names, the most frequent values after texts,
        // go out without a string of their own.
        const qint64 number = value.get<qint64>() ? *value.get<qint64>() : 0;
        // Room for the longest qint64, -9223372036854775808, which takes 20 characters.
        // std::to_chars adds no terminator, so the size comes from the returned pointer.
        char digits[24];
        const char *text = digits;
        std::size_t size = 0;
        if (type.kind == Kind::Enumeration) {
            if (number < 0 || number >= type.memberCount)
                break;  // scalarText says what is wrong
            text = type.members[number];
            size = std::strlen(text);
        } else {
            size = std::size_t(std::to_chars(digits, digits + sizeof digits, number).ptr - digits);
        }
        char16_t buffer[64];
        const QStringView view = widened(text, size, buffer);
        // A member name over 64 characters or with non-ASCII letters takes the slower path below,
        // which decodes it as UTF-8.
        if (view.isNull())
            break;
        m_out.writeTextElement(namespaceUri, name, view);
        return;
    }
    default:
        break;
    }
    // Shared by the kinds without a case of their own and by the integers and enumerations that
    // left the switch early.
    m_out.writeTextElement(namespaceUri, name, scalarText(value, type));
}

QByteArray XmlWriter::toXml(const Remotable &record, const RemotableTypeRegistry &types)
{
    QByteArray xml;
    MarkupWriter out(&xml);
    out.writeStartDocument();
    XmlWriter writer(out, types);
    // Looked up before anything of the root is written, because its namespace becomes the default
    // one.
    const ClassXml &root = writer.classXml(record.typeInfo());
    // Both namespaces are declared ahead of the root's start tag so that they land on the root,
    // where nested nil and type attributes can use the xsi prefix.
    out.writeNamespace(xsiNamespace, QStringLiteral("xsi"));
    out.writeDefaultNamespace(root.namespaceUri);
    writer.writeRecord(record, root.namespaceUri, root.xmlName);
    out.writeEndDocument();
    return xml;
}

} // namespace soap
