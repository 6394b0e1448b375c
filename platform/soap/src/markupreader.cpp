#include "soap/markupreader.h"

#include <libxml/parser.h>
#include <libxml/xmlreader.h>

#include <mutex>

namespace soap {

namespace {

QString fromXml(const xmlChar *text) { return text ? QString::fromUtf8(reinterpret_cast<const char *>(text)) : QString(); }

// libxml2's complaint in the words our messages (and QXmlStreamReader) use,
// with the element its parser was in.
QString wording(const xmlError &error)
{
    const auto *parser = static_cast<const xmlParserCtxt *>(error.ctxt);
    const QString element = parser ? fromXml(parser->name) : QString();
    QString message = fromXml(reinterpret_cast<const xmlChar *>(error.message)).trimmed();
    if (error.code == XML_ERR_DOCUMENT_END && parser && parser->nameNr > 0)
        return QStringLiteral("Premature end of document: the element %1 is not closed").arg(element);
    if (error.code == XML_ERR_DOCUMENT_END)
        message = QStringLiteral("Extra content at end of document");
    else if (error.code == XML_ERR_TAG_NOT_FINISHED)
        message = QStringLiteral("Premature end of document: ") + message;
    else if (message.startsWith(QLatin1StringView("Excessive depth")))
        message = QStringLiteral("nested deeper than 256 elements");  // libxml2's limit without XML_PARSE_HUGE
    return element.isEmpty() ? message : QStringLiteral("%1, in element %2").arg(message, element);
}

// A document type declaration can only stand in the prolog: it is refused
// there, before libxml2 reads any of its declarations.
bool hasDoctype(const QByteArray &xml)
{
    QByteArrayView rest(xml);
    if (rest.startsWith("\xEF\xBB\xBF"))
        rest = rest.sliced(3);
    while (true) {
        while (!rest.isEmpty() && (rest.front() == ' ' || rest.front() == '\t' || rest.front() == '\r' || rest.front() == '\n'))
            rest = rest.sliced(1);
        const auto skipPast = [&rest](QByteArrayView end) {
            const qsizetype at = rest.indexOf(end);
            rest = at < 0 ? QByteArrayView() : rest.sliced(at + end.size());
        };
        if (rest.startsWith("<?"))
            skipPast("?>");
        else if (rest.startsWith("<!--"))
            skipPast("-->");
        else
            return rest.startsWith("<!DOCTYPE");
    }
}

const QString noName;

} // namespace

struct MarkupReader::Reader {
    xmlTextReaderPtr reader = nullptr;
    ~Reader()
    {
        if (reader)
            xmlFreeTextReader(reader);
    }
};

MarkupReader::MarkupReader(const QByteArray &xml) : m_xml(xml), m_reader(std::make_unique<Reader>())
{
    static std::once_flag initialized;
    std::call_once(initialized, [] { xmlInitParser(); });
    m_name = m_namespaceUri = &noName;
    if (hasDoctype(m_xml))
        return;  // read as a DTD and nothing else
    if (m_xml.trimmed().isEmpty())
        m_firstError = QStringLiteral("Premature end of document: the document is empty");
    // No network, no entity substitution, no external DTD: the defaults
    // beside XML_PARSE_NONET. Nesting is limited to 256 (XML_PARSE_HUGE off).
    m_reader->reader = xmlReaderForMemory(m_xml.constData(), int(m_xml.size()), nullptr, nullptr, XML_PARSE_NONET);
    if (!m_reader->reader) {
        raiseError(QStringLiteral("the document cannot be read"));  // out of memory
        return;
    }
    xmlTextReaderSetStructuredErrorHandler(
        m_reader->reader,
        [](void *self, xmlErrorPtr error) {
            auto *reader = static_cast<MarkupReader *>(self);
            if (error && error->level >= XML_ERR_ERROR && reader->m_firstError.isEmpty()) {
                reader->m_firstError = wording(*error);
                reader->m_errorLine = error->line;
                reader->m_errorColumn = error->int2;
            }
        },
        this);
}

MarkupReader::~MarkupReader() = default;

const QString *MarkupReader::interned(const unsigned char *text) const
{
    if (!text)
        return &noName;
    auto it = m_names.find(text);
    if (it == m_names.end())
        it = m_names.emplace(text, fromXml(text)).first;
    return &it->second;
}

const QString *MarkupReader::namespaceOf(const xmlChar *href)
{
    if (!href)
        return &noName;
    const std::string_view uri(reinterpret_cast<const char *>(href));
    if (m_lastUri && uri == m_lastHref)
        return m_lastUri;
    auto it = m_uris.find(std::string(uri));
    if (it == m_uris.end())
        it = m_uris.emplace(std::string(uri), fromXml(href)).first;
    m_lastHref = it->first;  // the map's own copy: it stays
    return m_lastUri = &it->second;
}

// Element names are interned by libxml2 (stable pointers); namespace URIs are
// taken from the node, which xmlTextReaderConstNamespaceUri would intern anew
// on every call.
void MarkupReader::takeNames()
{
    const auto *node = static_cast<const xmlNode *>(m_node = xmlTextReaderCurrentNode(m_reader->reader));
    m_name = interned(node->name);
    m_namespaceUri = namespaceOf(node->ns ? node->ns->href : nullptr);
}

QString MarkupReader::prefix() const
{
    const auto *node = static_cast<const xmlNode *>(m_node);
    return node && node->ns ? fromXml(node->ns->prefix) : QString();
}

QString MarkupReader::qualifiedName() const
{
    const QString p = prefix();
    return p.isEmpty() ? *m_name : p + u':' + *m_name;
}

void MarkupReader::startElement()
{
    xmlTextReaderPtr r = m_reader->reader;
    takeNames();
    m_attributes.clear();
    m_declarations.clear();
    m_pendingEnd = xmlTextReaderIsEmptyElement(r) == 1;
    m_open.push_back(m_name);
    if (xmlTextReaderHasAttributes(r) != 1)
        return;
    while (xmlTextReaderMoveToNextAttribute(r) == 1) {
        const QString value = fromXml(xmlTextReaderConstValue(r));
        if (xmlTextReaderIsNamespaceDecl(r) == 1) {
            const bool isDefault = !xmlTextReaderConstPrefix(r);
            m_declarations.push_back({isDefault ? QString() : *interned(xmlTextReaderConstLocalName(r)), value});
        } else {
            m_attributes.push_back({*interned(xmlTextReaderConstPrefix(r)), *interned(xmlTextReaderConstLocalName(r)),
                                    *interned(xmlTextReaderConstName(r)), *interned(xmlTextReaderConstNamespaceUri(r)),
                                    value});
        }
    }
    xmlTextReaderMoveToElement(r);
}

MarkupReader::TokenType MarkupReader::failed()
{
    raiseError(m_firstError.isEmpty() ? QStringLiteral("the document is not well-formed") : m_firstError);
    return m_token;
}

MarkupReader::TokenType MarkupReader::readNext()
{
    if (m_token == QXmlStreamReader::Invalid || m_token == QXmlStreamReader::EndDocument)
        return m_token;
    if (!m_reader->reader) {
        if (m_token == QXmlStreamReader::NoToken)
            return m_token = QXmlStreamReader::DTD;
        raiseError(QStringLiteral("document type declarations are not accepted"));
        return m_token;
    }
    m_text.clear();
    m_cdata = m_whitespace = false;
    if (m_pendingEnd) {
        m_pendingEnd = false;
        m_open.pop_back();
        return m_token = QXmlStreamReader::EndElement;  // the names stay those of the start
    }
    xmlTextReaderPtr r = m_reader->reader;
    while (true) {
        const int status = xmlTextReaderRead(r);
        if (status < 0 || !m_firstError.isEmpty())
            return failed();
        if (status == 0) {
            if (!m_open.empty())
                return failed();
            return m_token = QXmlStreamReader::EndDocument;
        }
        switch (xmlTextReaderNodeType(r)) {
        case XML_READER_TYPE_ELEMENT:
            startElement();
            return m_token = QXmlStreamReader::StartElement;
        case XML_READER_TYPE_END_ELEMENT:
            takeNames();
            m_open.pop_back();
            return m_token = QXmlStreamReader::EndElement;
        case XML_READER_TYPE_CDATA:
            m_cdata = true;
            [[fallthrough]];
        case XML_READER_TYPE_TEXT:
        case XML_READER_TYPE_WHITESPACE:
        case XML_READER_TYPE_SIGNIFICANT_WHITESPACE: {
            const int type = xmlTextReaderNodeType(r);
            m_whitespace = type == XML_READER_TYPE_WHITESPACE || type == XML_READER_TYPE_SIGNIFICANT_WHITESPACE;
            m_text = fromXml(xmlTextReaderConstValue(r));
            return m_token = QXmlStreamReader::Characters;
        }
        case XML_READER_TYPE_COMMENT:
            m_text = fromXml(xmlTextReaderConstValue(r));
            return m_token = QXmlStreamReader::Comment;
        case XML_READER_TYPE_PROCESSING_INSTRUCTION:
            m_name = interned(xmlTextReaderConstName(r));
            m_text = fromXml(xmlTextReaderConstValue(r));
            return m_token = QXmlStreamReader::ProcessingInstruction;
        case XML_READER_TYPE_DOCUMENT_TYPE:
            return m_token = QXmlStreamReader::DTD;
        case XML_READER_TYPE_ENTITY_REFERENCE:
            m_name = interned(xmlTextReaderConstName(r));
            return m_token = QXmlStreamReader::EntityReference;
        default:
            continue;
        }
    }
}

bool MarkupReader::readNextStartElement()
{
    while (true) {
        switch (readNext()) {
        case QXmlStreamReader::StartElement: return true;
        case QXmlStreamReader::EndElement:
        case QXmlStreamReader::EndDocument:
        case QXmlStreamReader::Invalid: return false;
        default: break;
        }
    }
}

QString MarkupReader::readElementText(QXmlStreamReader::ReadElementTextBehaviour behaviour)
{
    if (m_token != QXmlStreamReader::StartElement)
        return {};
    QString text;
    while (true) {
        switch (readNext()) {
        case QXmlStreamReader::Characters:
            text += m_text;  // one piece, the usual case, is shared, not copied
            break;
        case QXmlStreamReader::EndElement:
            return text;
        case QXmlStreamReader::Comment:
        case QXmlStreamReader::ProcessingInstruction:
            break;
        case QXmlStreamReader::StartElement:
            if (behaviour == QXmlStreamReader::SkipChildElements) {
                for (int depth = 1; depth > 0;) {
                    const TokenType token = readNext();
                    if (token == QXmlStreamReader::Invalid)
                        return text;
                    depth += token == QXmlStreamReader::StartElement ? 1 : token == QXmlStreamReader::EndElement ? -1 : 0;
                }
                break;
            }
            raiseError(QStringLiteral("Expected character data."));
            return text;
        case QXmlStreamReader::Invalid:
            return text;
        default:
            raiseError(QStringLiteral("entity references and document type declarations are not accepted"));
            return text;
        }
    }
}

QString MarkupReader::attribute(QStringView namespaceUri, QStringView name) const
{
    for (const Attribute &a : m_attributes)
        if (a.name == name && a.namespaceUri == namespaceUri)
            return a.value;
    return {};
}

void MarkupReader::raiseError(const QString &message)
{
    m_token = QXmlStreamReader::Invalid;
    m_error = message;
}

qint64 MarkupReader::lineNumber() const
{
    if (m_errorLine > 0)
        return m_errorLine;
    return m_reader->reader ? xmlTextReaderGetParserLineNumber(m_reader->reader) : 1;
}

qint64 MarkupReader::columnNumber() const
{
    if (m_errorLine > 0)
        return m_errorColumn;
    return m_reader->reader ? xmlTextReaderGetParserColumnNumber(m_reader->reader) : 1;
}

} // namespace soap
