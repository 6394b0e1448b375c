/*
 * Builds records from XML by walking a pull stream once. fromXml() moves to the root, then
 * readRecord(), readFields(), readField() and readValue() call each other down the tree, and
 * readScalar() ends a branch by turning text into a value. Each of them starts on an element's
 * start tag and leaves the stream on the matching end tag, which nextChild() relies on. Depth and
 * memory used are shared counters that bound nesting and size for the whole document. Errors end
 * the read as an XmlError; milder misfits are noted as warnings.
 */
#include "soap/xmlreader.h"

#include "soap/namespaces.h"
#include "soap/xmlwriter.h"

#include "markupcopy.h"

#include <QHash>
#include "soap/markupwriter.h"

#include <limits>
#include <unordered_map>

namespace soap {

namespace {

const QString xsiNamespace = QString::fromUtf16(ns::XmlSchemaInstance);

// Every integer kind is parsed as 64 bits, checked against the range of T and stored as qint64:
// for quint8, 255 passes and 256 gives no value.
template<class T> std::optional<Value> integer(QStringView text)
{
    bool ok = false;
    const qlonglong v = text.toLongLong(&ok);
    if (!ok || v < std::numeric_limits<T>::min() || v > std::numeric_limits<T>::max())
        return std::nullopt;
    return Value(qint64(v));
}

// A nil element: objects and texts are absent (a nil text is not an empty
// one), values that always exist keep their default.
Value nilValue(const TypeInfo &type)
{
    switch (type.kind) {
    case Kind::Boolean: return false;
    case Kind::Double: return 0.0;
    case Kind::Bytes: return QByteArray();
    case Kind::UInt8:
    case Kind::Int16:
    case Kind::Int32:
    case Kind::Int64:
    // For an enumeration, 0 is the index of its first member.
    case Kind::Enumeration: return qint64(0);
    case Kind::Array: return Array();
    case Kind::String:
    case Kind::Variant:
    case Kind::Decimal:
    case Kind::DateTime:
    case Kind::XmlFragment:
    case Kind::Record: break;
    }
    return {};
}

// What building the values costs beyond their slot: a heap block has a
// header and is rounded up to 16 bytes.
constexpr qint64 blockBytes(qint64 size) { return (size + 8 + 15) / 16 * 16; }
// blockBytes() adds 8 and rounds up to a multiple of 16, so 24 bytes count as 32 and 25 as 48.
constexpr qint64 recordBytes = blockBytes(sizeof(Remotable));
// An array's items: the slot, and as much again while the array grows.
constexpr qint64 itemBytes = 2 * qint64(sizeof(Value));

// Sixteen bytes, and two per UTF-16 unit with one more unit for the terminator: 5 characters give
// 28 bytes, counted as 48.
qint64 textBytes(const QString &text) { return text.isEmpty() ? 0 : blockBytes(16 + 2 * (text.size() + 1)); }

qint64 heapBytes(const Value &value)
{
    if (const QString *text = value.get<QString>())
        return textBytes(*text);
    // A decimal is counted as if it held its text, which gives an estimate.
    if (const Decimal *decimal = value.get<Decimal>())
        return textBytes(decimal->toString());
    if (const QByteArray *bytes = value.get<QByteArray>())
        return bytes->isEmpty() ? 0 : blockBytes(16 + bytes->size() + 1);
    return 0;  // numbers and flags live in the slot; records and arrays are counted as they are read
}

// Numbers, flags and enumerations cannot be absent: a nil one is read as its default.
bool alwaysHasValue(const TypeInfo &type)
{
    switch (type.kind) {
    case Kind::Boolean:
    case Kind::UInt8:
    case Kind::Int16:
    case Kind::Int32:
    case Kind::Int64:
    case Kind::Double:
    case Kind::Enumeration: return true;
    default: return false;
    }
}

bool isNil(const MarkupReader &in)
{
    if (in.attributes().empty())
        return false;
    const QString nil = in.attribute(xsiNamespace, u"nil");
    return nil == u"true" || nil == u"1";
}

} // namespace

std::optional<Value> parseScalar(QStringView raw, const TypeInfo &type)
{
    // White space belongs to a text but not to the other kinds, so " 42 " is a valid number while
    // a string keeps its blanks.
    const QStringView text = type.kind == Kind::String || type.kind == Kind::Variant ? raw : raw.trimmed();
    switch (type.kind) {
    case Kind::String:
    case Kind::Variant:
    case Kind::XmlFragment:
        return Value(text.toString());
    case Kind::Boolean:
        if (text == u"true" || text == u"1")
            return Value(true);
        if (text == u"false" || text == u"0")
            return Value(false);
        return std::nullopt;
    case Kind::UInt8: return integer<quint8>(text);
    case Kind::Int16: return integer<qint16>(text);
    case Kind::Int32: return integer<qint32>(text);
    case Kind::Int64: return integer<qint64>(text);
    case Kind::Double: {
        // XML Schema's spellings of the special values, matched with exact case.
        if (text == u"INF")
            return Value(std::numeric_limits<double>::infinity());
        if (text == u"-INF")
            return Value(-std::numeric_limits<double>::infinity());
        if (text == u"NaN")
            return Value(std::numeric_limits<double>::quiet_NaN());
        bool ok = false;
        const double v = text.toDouble(&ok);
        return ok ? std::optional<Value>(Value(v)) : std::nullopt;
    }
    case Kind::Decimal:
        if (auto d = Decimal::fromString(text))
            return Value(*d);
        return std::nullopt;
    case Kind::DateTime: {
        const QDateTime t = QDateTime::fromString(text.toString(), Qt::ISODateWithMs);
        return t.isValid() ? std::optional<Value>(Value(t)) : std::nullopt;
    }
    case Kind::Bytes: {
        // One bad character refuses the whole value instead of being skipped.
        auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        return decoded ? std::optional<Value>(Value(*decoded)) : std::nullopt;
    }
    case Kind::Enumeration: {
        const QByteArray name = text.toUtf8();  // members are UTF-8 constants
        // The value is the member's index: with members Red, Green, Blue the text Blue gives 2.
        // The comparison is case-sensitive.
        for (int i = 0; i < type.memberCount; ++i)
            if (name == type.members[i])
                return Value(qint64(i));
        return std::nullopt;
    }
    // Arrays and records have no single-text form, so they end up with no value.
    case Kind::Array:
    case Kind::Record:
        break;
    }
    return std::nullopt;
}

// What the reader needs of a class, computed once per reader.
struct XmlReader::Cache {
    struct ClassXml {
        QHash<QString, int> fieldByName;
        std::vector<QString> fieldNames;
        std::vector<const void *> fieldKeys;  // the reader's name key of each field, once seen
        std::vector<QString> itemNames;  // array fields: registered item element name or empty
        int elementRefField = -1;        // an element-reference XML field takes unknown elements
        bool open = false;               // the class or a base is open: unparsable values are kept as text
    };
    // Node-based: a reference to an entry stays valid while nested classes are added.
    std::unordered_map<const TypeInfo *, ClassXml> classes;

    ClassXml &of(const TypeInfo &type, const RemotableTypeRegistry &types)
    {
        auto it = classes.find(&type);
        if (it != classes.end())
            return it->second;
        ClassXml xml;
        for (int i = 0; i < type.fieldCount; ++i) {
            const FieldInfo &field = type.fields[i];
            const QString name = QString::fromUtf8(field.name);
            xml.fieldByName.insert(name, i);
            xml.fieldNames.push_back(name);
            xml.itemNames.push_back(field.type->kind == Kind::Array ? types.externalPropName(type, name) : QString());
            // If a class has several such fields, the last one takes the unknown elements.
            if (field.type->kind == Kind::XmlFragment && (field.options & xoElementRef))
                xml.elementRefField = i;
        }
        // No key is known yet; readFields() fills them in as names are met.
        xml.fieldKeys.assign(xml.fieldNames.size(), nullptr);
        for (const TypeInfo *t = &type; t; t = t->base)
            xml.open = xml.open || t->open;
        return classes.emplace(&type, std::move(xml)).first->second;
    }
};

// The memory allowed grows with the size of the document, but never falls below the minimum.
XmlReader::XmlReader(MarkupReader &in, const RemotableTypeRegistry &types)
    : m_in(in), m_types(types), m_cache(std::make_shared<Cache>()),
      m_budget(std::max(minimumMemoryBudget, memoryPerDocumentByte * in.documentSize()))
{
}

// Charges add up and are not given back, so the limit applies to the sum over the whole document.
void XmlReader::charge(qint64 bytes)
{
    m_used += bytes;
    if (m_used > m_budget)
        fail(QStringLiteral("the records read take more than %1 bytes in memory, the most this document may take")
                 .arg(m_budget));
}

void XmlReader::fail(const QString &what) const
{
    // The message names an element just when the stream stands on a start or end tag; for other
    // tokens it goes without.
    const QString element = m_in.tokenType() == QXmlStreamReader::StartElement ||
                                    m_in.tokenType() == QXmlStreamReader::EndElement
                                ? m_in.name().toString()
                                : QString();
    QString message = element.isEmpty() ? what : QStringLiteral("element %1: %2").arg(element, what);
    throw XmlError(QStringLiteral("%1 (line %2, column %3)").arg(message).arg(m_in.lineNumber()).arg(m_in.columnNumber()));
}

// Advances to the next child element of the current one; false at its end.
bool XmlReader::nextChild()
{
    while (true) {
        const auto token = m_in.readNext();
        if (token == QXmlStreamReader::StartElement)
            return true;
        if (token == QXmlStreamReader::EndElement)
            return false;
        checkToken(token);  // text between elements, comments and processing instructions pass
    }
}

void XmlReader::skipElement()
{
    // Counts from the current depth and stops at the element's own end tag: from depth 3, a child
    // raises the count to 4, its end tag lowers it to 3, and the next end tag finds it equal to
    // m_depth.
    int depth = m_depth;
    while (true) {
        const auto token = m_in.readNext();
        if (token == QXmlStreamReader::StartElement && ++depth > maxDepth)
            fail(QStringLiteral("nested deeper than %1 elements").arg(maxDepth));
        if (token == QXmlStreamReader::EndElement && depth-- == m_depth)
            return;
        checkToken(token);
    }
}

void XmlReader::skipUnknown(const QString &container)
{
    if (m_unknown == UnknownElements::Refuse)
        fail(QStringLiteral("not an element of %1").arg(container));
    skipElement();
}

std::unique_ptr<Remotable> XmlReader::readRecord(const TypeInfo &declared)
{
    if (declared.kind != Kind::Record)
        fail(QStringLiteral("%1 is not a class").arg(QString::fromUtf8(declared.name)));
    const TypeInfo *type = &declared;
    const QString xsiType = m_in.attribute(xsiNamespace, u"type");
    if (!xsiType.isEmpty()) {
        // A derived type named on the element. Only a prefix declared on the
        // element itself can be resolved here; an unresolved one leaves the
        // declared type (the usual case: both share one XML type).
        const qsizetype colon = xsiType.indexOf(u':');
        // Without a colon the prefix is empty and matches a default namespace declared on the
        // element.
        const QStringView prefix = colon < 0 ? QStringView() : QStringView(xsiType).left(colon);
        const QString local = xsiType.mid(colon + 1);
        for (const MarkupReader::Declaration &d : m_in.namespaceDeclarations()) {
            if (d.prefix != prefix)
                continue;
            // A name whose prefix resolves must lead to a class that is the declared one or
            // derived from it, since the record is handed back in its place; other types are
            // refused rather than ignored.
            const TypeInfo *actual = m_types.typeOf(d.namespaceUri, local);
            if (!actual || !actual->isA(declared))
                fail(QStringLiteral("xsi:type %1 is not a class derived from %2")
                         .arg(xsiType, QString::fromUtf8(declared.name)));
            type = actual;
        }
    }
    // Arrays raise the same counter in readValue(), so records and arrays nested in each other
    // share one limit. A throw skips the decrement below, so a reader is not to be used again
    // after an error.
    if (++m_depth > maxDepth)
        fail(QStringLiteral("nested deeper than %1 elements").arg(maxDepth));
    // Charged before the object is created, so the limit takes effect before the memory is taken.
    charge(recordBytes);
    std::unique_ptr<Remotable> record(type->create());
    readFields(*record);
    --m_depth;
    return record;
}

void XmlReader::readFields(Remotable &record)
{
    // Taken from the record itself, not from the declared type, so the fields of a derived type
    // named by xsi:type are known.
    Cache::ClassXml &xml = m_cache->of(record.typeInfo(), m_types);
    const int fieldCount = int(xml.fieldNames.size());
    int expected = 0;  // fields usually arrive in element order: try the next one first
    bool stored = false;
    while (nextChild()) {
        if (!stored) {
            // The first value stored makes the record hold a slot for every field.
            charge(blockBytes(fieldCount * qint64(sizeof(Value) + 1)));
            stored = true;
        }
        // Names are compared by the reader's key, once a field's is known.
        const void *key = m_in.nameKey();
        int i = expected;
        // Three tries, cheapest first: the expected field's key, the expected field's name, then
        // the hash of all names. With fields A, B, C and B just read, C is checked first; a field
        // left out just costs the hash lookup.
        if (expected >= fieldCount || xml.fieldKeys[std::size_t(expected)] != key) {
            const QStringView name = m_in.name();
            i = expected < fieldCount && xml.fieldNames[std::size_t(expected)] == name
                    ? expected
                    : xml.fieldByName.value(name.toString(), -1);
            if (i >= 0)
                xml.fieldKeys[std::size_t(i)] = key;
        }
        // After an unknown element i is -1, so the search starts again at the first field.
        expected = i + 1;
        if (i < 0 && xml.elementRefField < 0) {
            skipUnknown(QString::fromUtf8(record.typeInfo().name));
            continue;
        }
        if (i < 0 || i == xml.elementRefField) {
            // Markup of its own: kept as it came, with its element; an
            // element-reference field takes every element no other field claims.
            i = xml.elementRefField;
            // Several such elements are joined in document order, so the text read so far is put
            // in front.
            const QString *before = record.fieldValue(i).get<QString>();
            const QString markup = captureElement();
            charge(textBytes(markup));
            record.setFieldValue(i, Value((before ? *before : QString()) + markup));
            continue;
        }
        const FieldInfo &field = record.fieldInfo(i);
        Value value = readField(*field.type, field.options, xml.itemNames[std::size_t(i)], xml.open);
        // Records and arrays give 0 here, because they were charged while being read.
        charge(heapBytes(value));
        record.setFieldValue(i, std::move(value));
    }
}

Value XmlReader::readField(const TypeInfo &type, XmlOptions options, const QString &propertyItemName, bool keepText)
{
    // The warning is made before the value is read, while the stream still stands on the start tag
    // with its name and attributes. The value itself comes from readValue(), which returns the
    // default.
    if (!(options & xoNillable) && alwaysHasValue(type) && isNil(m_in))
        m_warnings << QStringLiteral("element %1: nil, which its %2 field does not allow; read as %3 (line %4)")
                          .arg(m_in.name().toString(), QString::fromUtf8(type.name),
                               type.kind == Kind::Enumeration ? QString::fromUtf8(type.members[0])
                                                              : scalarText(nilValue(type), type))
                          .arg(m_in.lineNumber());
    // In an open class a scalar that does not parse is kept as text. A nil element goes on to
    // readValue(), as there is no text to keep.
    if (keepText && type.kind != Kind::Record && type.kind != Kind::Array && type.kind != Kind::XmlFragment
        && !isNil(m_in))
        return readScalar(type, true);
    return readValue(type, propertyItemName);
}

std::function<void(QXmlStreamReader::TokenType, int)> XmlReader::copyCheck()
{
    // The reader's own depth is added, so copied markup shares one limit with the records around
    // it. The function holds this reader and must not outlive it.
    return [this](QXmlStreamReader::TokenType token, int depth) {
        checkToken(token);
        if (depth + m_depth > maxDepth)
            fail(QStringLiteral("nested deeper than %1 elements").arg(maxDepth));
    };
}

QString XmlReader::captureElement()
{
    QString markup;
    MarkupWriter out(&markup);
    MarkupCopy(m_in, out, copyCheck()).copyElement();
    return markup;
}

void XmlReader::checkToken(QXmlStreamReader::TokenType token) const
{
    switch (token) {
    // fail() does not return, so no case runs into the next.
    case QXmlStreamReader::Invalid: fail(QStringLiteral("malformed XML: %1").arg(m_in.errorString()));
    case QXmlStreamReader::DTD: fail(QStringLiteral("document type declarations are not accepted"));
    case QXmlStreamReader::EntityReference: fail(QStringLiteral("entity references are not accepted"));
    case QXmlStreamReader::EndDocument: fail(QStringLiteral("unexpected end of the document"));
    default: break;
    }
}

Value XmlReader::readValue(const TypeInfo &type, const QString &propertyItemName)
{
    // Tested ahead of the kind, so a nil record or array is not built; whatever the element
    // contains is skipped.
    if (isNil(m_in)) {
        skipElement();
        return nilValue(type);
    }
    switch (type.kind) {
    case Kind::Record:
        return Value(readRecord(type));
    case Kind::Array: {
        if (++m_depth > maxDepth)
            fail(QStringLiteral("nested deeper than %1 elements").arg(maxDepth));
        Array array;
        const TypeInfo &item = *type.item;
        // Without a registered item name, child elements of any name are taken as items.
        while (nextChild()) {
            // Items are taken by position; a registered item name must match.
            if (!propertyItemName.isEmpty() && m_in.name() != propertyItemName) {
                skipUnknown(QStringLiteral("an array of %1").arg(propertyItemName));
                continue;
            }
            // Paid for each item ahead of reading it, so many tiny or empty items count as well.
            charge(itemBytes);
            Value value = readValue(item);
            charge(heapBytes(value));
            array.append(std::move(value));
        }
        --m_depth;
        return Value(std::move(array));
    }
    case Kind::XmlFragment: {
        // The element's content, kept as markup.
        QString markup;
        MarkupWriter out(&markup);
        MarkupCopy(m_in, out, copyCheck()).copyContent();
        return Value(markup);
    }
    default:
        return readScalar(type, false);
    }
}

Value XmlReader::readScalar(const TypeInfo &type, bool keepText)
{
    const void *element = m_in.nameKey();  // the name, looked up only for a message
    // A child element inside a scalar is an error here, not skipped.
    const QByteArrayView utf8 = m_in.readElementUtf8(QXmlStreamReader::ErrorOnUnexpectedElement);
    if (m_in.hasError())
        fail(QStringLiteral("element %1: %2").arg(m_in.nameOf(element), m_in.errorString()));
    // An empty element gives a text that is present but empty, while a nil one has no value at
    // all.
    if (type.kind == Kind::String || type.kind == Kind::Variant)
        return Value(utf8.isEmpty() ? QString() : QString::fromUtf8(utf8));  // as it came
    // Numbers, flags, dates and names: ASCII, read without a new string.
    m_scratch.resize(utf8.size());
    QChar *out = m_scratch.data();
    for (const char c : utf8) {
        // One byte outside ASCII is enough to decode the whole text anew as UTF-8; the loop must
        // stop then, since out points into the replaced buffer.
        if (uchar(c) >= 0x80) {
            m_scratch = QString::fromUtf8(utf8);
            break;
        }
        *out++ = QLatin1Char(c);
    }
    std::optional<Value> value = parseScalar(m_scratch, type);
    if (!value && keepText) {
        const QString text = QString::fromUtf8(utf8);
        // The message quotes at most 80 characters; the value keeps the full text.
        m_warnings << QStringLiteral("element %1: '%2' is not a valid %3; kept as text (line %4)")
                          .arg(m_in.nameOf(element), QStringView(text).left(80), QString::fromUtf8(type.name))
                          .arg(m_in.lineNumber());
        return Value(text);
    }
    if (!value)
        throw XmlError(QStringLiteral("element %1: '%2' is not a valid %3 (line %4)")
                           .arg(m_in.nameOf(element), QStringView(m_scratch).left(80), QString::fromUtf8(type.name))
                           .arg(m_in.lineNumber()));
    return std::move(*value);
}

namespace {

// Positions the stream on the root element; refuses a DTD before it.
void toRoot(MarkupReader &in)
{
    while (!in.atEnd()) {
        switch (in.readNext()) {
        case QXmlStreamReader::StartElement: return;
        case QXmlStreamReader::DTD: throw XmlError(QStringLiteral("document type declarations are not accepted"));
        // This break leaves the switch and reaches the break below it, which ends the loop; other
        // tokens go round again through continue.
        case QXmlStreamReader::Invalid: break;
        default: continue;
        }
        break;
    }
    throw XmlError(in.hasError() ? QStringLiteral("malformed XML: %1 (line %2)").arg(in.errorString()).arg(in.lineNumber())
                                 : QStringLiteral("the document has no root element"));
}

// After the root element: only comments, processing instructions and white space.
void toEnd(MarkupReader &in)
{
    while (!in.atEnd()) {
        const auto token = in.readNext();
        if (token == QXmlStreamReader::StartElement || token == QXmlStreamReader::DTD)
            throw XmlError(QStringLiteral("content after the root element (line %1)").arg(in.lineNumber()));
    }
    // Broken markup also ends the loop above, so it has to be told apart from a proper end.
    if (in.hasError())
        throw XmlError(QStringLiteral("malformed XML: %1 (line %2)").arg(in.errorString()).arg(in.lineNumber()));
}

} // namespace

std::unique_ptr<Remotable> XmlReader::fromXml(const QByteArray &xml, const TypeInfo &type,
                                              const RemotableTypeRegistry &types, UnknownElements unknown)
{
    MarkupReader in(xml);
    toRoot(in);
    XmlReader reader(in, types);
    reader.setUnknownElements(unknown);
    // readRecord() does not look at nil, and there would be no record to return.
    if (isNil(in))
        throw XmlError(QStringLiteral("element %1: the root element is nil").arg(in.name().toString()));
    std::unique_ptr<Remotable> record = reader.readRecord(type);
    // A bad tail throws here and the finished record is discarded with it.
    toEnd(in);
    return record;
}

std::unique_ptr<Remotable> XmlReader::fromXml(const QByteArray &xml, const RemotableTypeRegistry &types)
{
    MarkupReader in(xml);
    toRoot(in);
    // The root's namespace and name choose the class; when several share the name, typeOf() gives
    // the first registered.
    const TypeInfo *type = types.typeOf(in.namespaceUri().toString(), in.name().toString());
    if (!type || type->kind != Kind::Record)
        throw XmlError(QStringLiteral("element %1: no class is registered for {%2}%1")
                           .arg(in.name().toString(), in.namespaceUri().toString()));
    XmlReader reader(in, types);
    std::unique_ptr<Remotable> record = reader.readRecord(*type);
    toEnd(in);
    return record;
}

} // namespace soap
