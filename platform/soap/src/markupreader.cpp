/*
 * Reads an XML document as a stream of tokens, with libxml2's push parser behind an interface like
 * that of QXmlStreamReader. readNext hands out queued events and, when the queue is empty, has
 * parseMore feed the next slice, during which the SAX callbacks refill it. Events refer to names
 * in the parser's dictionary and to texts by their offset in an arena that each parseMore clears.
 * The parser therefore runs ahead of the caller, and its first error is reported only after the
 * tokens already queued.
 */
#include "soap/markupreader.h"

#include "tagscanner.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <algorithm>
#include <cstring>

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
    // libxml2 uses this one code both for input that ends too early and for content after the root
    // element; the number of elements still open tells them apart.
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
    // Compares raw bytes, skipping a byte order mark, white space, processing instructions and
    // comments. With an XML declaration, a comment and then <!DOCTYPE, the loop skips twice and
    // returns true. An unterminated comment empties the rest, which gives false and leaves the
    // error to the parser.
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

// Stands for an absent name, prefix or URI, so that m_name and the result of interned can point at
// a string in that case too.
const QString noName;

// libxml2 reports bytes its decoder cannot convert on its generic channel,
// which prints to the standard error: noted instead while the parser runs
// (the channel is per thread).
class DecodingErrors {
public:
    DecodingErrors() : m_channel(xmlGenericError), m_context(xmlGenericErrorContext)
    {
        xmlSetGenericErrorFunc(&m_seen, note);
    }
    ~DecodingErrors() { xmlSetGenericErrorFunc(m_context, m_channel); }
    // libxml2 holds the address of m_seen while the object lives, so it must stay where it was
    // built.
    DecodingErrors(const DecodingErrors &) = delete;
    DecodingErrors &operator=(const DecodingErrors &) = delete;
    bool seen() const { return m_seen; }

private:
    static void note(void *seen, const char *, ...) { *static_cast<bool *>(seen) = true; }

    xmlGenericErrorFunc m_channel;
    void *m_context;
    bool m_seen = false;
};

const QString undecodable = QStringLiteral("the document's bytes cannot be decoded in its declared encoding");

// libxml2's own limits (without XML_PARSE_HUGE), which its parser applies
// only while it builds a tree.
constexpr int maxDepth = 256;
constexpr qsizetype maxTextSize = XML_MAX_TEXT_LENGTH;

// Slices of about this size are parsed at a time: the queue of tokens stays
// small and in the cache.
constexpr qsizetype sliceSize = 32 * 1024;

} // namespace

// Owns the parser context and with it the dictionary. Queued events and the keys of m_names point
// into that dictionary, so the context must live as long as the reader uses them.
struct MarkupReader::Parser {
    xmlParserCtxtPtr context = nullptr;
    TagScanner tags{maxAttributes};  // over each slice before libxml2 gets it
    ~Parser()
    {
        if (context)
            xmlFreeParserCtxt(context);
    }
};

// libxml2's SAX2 callbacks: each appends to the reader's queue.
struct MarkupReader::Callbacks {
    static MarkupReader &reader(void *self) { return *static_cast<MarkupReader *>(self); }

    // Appends an event with the parser's current position. The reference is good only until the
    // next event is added.
    static Event &push(MarkupReader &r, TokenType type)
    {
        Event &event = r.m_events.emplace_back();
        event.type = type;
        // Any other token ends a run of text; text() sets the count again after its own push.
        r.m_textRun = 0;
        const xmlParserCtxtPtr context = r.m_parser->context;
        // The context is still null while xmlCreatePushParserCtxt runs.
        if (const xmlParserInputPtr input = context ? context->input : nullptr) {
            event.line = input->line;
            event.column = input->col;
        }
        return event;
    }

    // A limit passed: the parser stops, the tokens before stay.
    static void stop(MarkupReader &r, const QString &error)
    {
        const xmlParserCtxtPtr context = r.m_parser->context;
        // The message is recorded before the parser is stopped, so that the stop itself does not
        // end up as the reported error.
        if (r.m_firstError.isEmpty()) {
            r.m_firstError = error;
            r.m_errorLine = context->input ? context->input->line : 0;
            r.m_errorColumn = context->input ? context->input->col : 0;
        }
        xmlStopParser(context);
    }

    // Returns an offset rather than a pointer, because the arena may move its bytes as it grows.
    static qsizetype keep(MarkupReader &r, const xmlChar *text, qsizetype size)
    {
        const qsizetype at = qsizetype(r.m_arena.size());
        r.m_arena.append(reinterpret_cast<const char *>(text), std::size_t(size));
        return at;
    }

    static void startElement(void *self, const xmlChar *localName, const xmlChar *prefix, const xmlChar *uri,
                             int namespaceCount, const xmlChar **namespaces, int attributeCount, int,
                             const xmlChar **attributes)
    {
        MarkupReader &r = reader(self);
        // m_parseDepth follows the parser, whereas m_depth follows the tokens handed out, which
        // lag behind by up to a slice. The 257th nested element stops the parser and is not
        // queued.
        if (++r.m_parseDepth > maxDepth) {
            stop(r, QStringLiteral("nested deeper than %1 elements, in element %2").arg(maxDepth).arg(fromXml(localName)));
            return;
        }
        Event &event = push(r, QXmlStreamReader::StartElement);
        event.name = localName;
        event.prefix = prefix;
        event.uri = uri;
        event.firstNamespace = int(r.m_rawNamespaces.size());
        event.namespaceCount = namespaceCount;
        // The array holds pairs of prefix and URI; a null prefix means the default namespace.
        for (int i = 0; i < namespaceCount; ++i)
            r.m_rawNamespaces.push_back({namespaces[2 * i], namespaces[2 * i + 1]});
        event.firstAttribute = int(r.m_rawAttributes.size());
        event.attributeCount = attributeCount;
        // Names are dictionary strings and can be kept as pointers. The value lies in the parser's
        // buffer between a[3] and a[4], without a terminator, and must be copied before the
        // callback returns.
        for (int i = 0; i < attributeCount; ++i) {
            const xmlChar *const *a = attributes + 5 * i;  // local name, prefix, URI, value, value end
            // Without entity substitution libxml2 leaves '&' as "&#38;" in
            // attribute values (its tree builder decodes it): so do we.
            const qsizetype at = qsizetype(r.m_arena.size());
            // For a&#38;b the '&' is stored, c moves on four to the ';' and the loop steps to b,
            // which leaves a&b. The length check keeps the comparison inside the value.
            for (const xmlChar *c = a[3]; c < a[4]; ++c) {
                r.m_arena.push_back(char(*c));
                if (*c == '&' && a[4] - c >= 5 && std::memcmp(c, "&#38;", 5) == 0)
                    c += 4;
            }
            r.m_rawAttributes.push_back({a[0], a[1], a[2], at, qsizetype(r.m_arena.size()) - at});
        }
    }

    static void endElement(void *self, const xmlChar *localName, const xmlChar *prefix, const xmlChar *uri)
    {
        --reader(self).m_parseDepth;
        Event &event = push(reader(self), QXmlStreamReader::EndElement);
        event.name = localName;
        event.prefix = prefix;
        event.uri = uri;
    }

    // libxml2 hands a text over in pieces (around references, at slice ends): one token of them.
    static void text(MarkupReader &r, const xmlChar *text, int size, bool cdata)
    {
        // A text may arrive over several slices: its size is counted across them.
        const qsizetype run = r.m_textRun + size;
        if (run > maxTextSize) {
            stop(r, QStringLiteral("a text longer than %1 bytes, in element %2")
                        .arg(maxTextSize)
                        .arg(fromXml(r.m_parser->context->name)));
            return;
        }
        // Joins a piece to the last event only if that event is still unread, of the same kind,
        // and ends where the arena ends. The queue is emptied between slices, so a text that
        // crosses a slice boundary still comes out as several Characters tokens.
        if (r.m_events.size() > r.m_next && r.m_events.back().type == QXmlStreamReader::Characters
            && r.m_events.back().cdata == cdata
            && r.m_events.back().text + r.m_events.back().textSize == qsizetype(r.m_arena.size())) {
            keep(r, text, size);
            r.m_events.back().textSize += size;
        } else {
            Event &event = push(r, QXmlStreamReader::Characters);
            event.cdata = cdata;
            event.text = keep(r, text, size);
            event.textSize = size;
        }
        // Must come after push, which resets the count. Pieces of 20000 and 5000 bytes from two
        // slices thus count as 25000, also where plain text and CDATA alternate.
        r.m_textRun = run;
    }
    static void characters(void *self, const xmlChar *chars, int size) { text(reader(self), chars, size, false); }
    static void cdata(void *self, const xmlChar *chars, int size) { text(reader(self), chars, size, true); }

    static void comment(void *self, const xmlChar *value)
    {
        MarkupReader &r = reader(self);
        Event &event = push(r, QXmlStreamReader::Comment);
        event.textSize = qsizetype(std::strlen(reinterpret_cast<const char *>(value)));
        event.text = keep(r, value, event.textSize);
    }

    static void processingInstruction(void *self, const xmlChar *target, const xmlChar *data)
    {
        MarkupReader &r = reader(self);
        Event &event = push(r, QXmlStreamReader::ProcessingInstruction);
        event.targetSize = qsizetype(std::strlen(reinterpret_cast<const char *>(target)));
        event.target = keep(r, target, event.targetSize);
        if (data) {
            event.textSize = qsizetype(std::strlen(reinterpret_cast<const char *>(data)));
            event.text = keep(r, data, event.textSize);
        } else {
            event.text = -1;  // no data at all, not empty data
        }
    }

    static void reference(void *self, const xmlChar *name)
    {
        MarkupReader &r = reader(self);
        // The name is looked up in the dictionary to get a pointer that outlasts the callback and
        // that interned can use as a key.
        push(r, QXmlStreamReader::EntityReference).name = xmlDictLookup(r.m_parser->context->dict, name, -1);
    }

    // Queues a DTD token for a declaration that the byte comparison in hasDoctype does not match,
    // such as one in UTF-16.
    static void internalSubset(void *self, const xmlChar *, const xmlChar *, const xmlChar *)
    {
        push(reader(self), QXmlStreamReader::DTD);
    }

    static void error(void *self, xmlErrorPtr error)
    {
        MarkupReader &r = reader(self);
        // Warnings are ignored and later errors dropped, since they often only follow from the
        // first. Errors libxml2 could go on from, such as an undeclared prefix, count as well.
        if (error && error->level >= XML_ERR_ERROR && r.m_firstError.isEmpty()) {
            r.m_firstError = wording(*error);
            r.m_errorLine = error->line;
            r.m_errorColumn = error->int2;
        }
    }

    static xmlSAXHandler handler()
    {
        xmlSAXHandler sax{};
        // Without this value libxml2 would not call the namespace-aware element callbacks or
        // serror.
        sax.initialized = XML_SAX2_MAGIC;
        sax.startElementNs = startElement;
        sax.endElementNs = endElement;
        sax.characters = characters;
        // White space between elements arrives as Characters too, so a copy keeps the layout.
        sax.ignorableWhitespace = characters;
        sax.cdataBlock = cdata;
        sax.comment = comment;
        sax.processingInstruction = processingInstruction;
        sax.reference = reference;
        sax.internalSubset = internalSubset;
        sax.serror = error;
        // No getEntity: an entity other than the five predefined ones is an error.
        return sax;
    }
};

MarkupReader::MarkupReader(const QByteArray &xml) : m_xml(xml), m_parser(std::make_unique<Parser>())
{
    static std::once_flag initialized;
    // libxml2's global setup has to happen once, even when several threads create their first
    // reader together.
    std::call_once(initialized, [] { xmlInitParser(); });
    m_name = &noName;
    // The context stays null, which is how readNext recognizes this case.
    if (hasDoctype(m_xml))
        return;  // read as a DTD and nothing else
    // True for a document of no bytes as well. The error waits in m_firstError until the first
    // readNext.
    if (std::all_of(m_xml.cbegin(), m_xml.cend(), [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }))
        m_firstError = QStringLiteral("Premature end of document: the document is empty");
    static xmlSAXHandler sax = Callbacks::handler();
    // The first bytes tell libxml2 the encoding.
    m_fed = std::min<qsizetype>(4, m_xml.size());
    // The scanner follows the tags from slice to slice, so it must see these bytes too, in order
    // and once.
    m_parser->tags.scan(QByteArrayView(m_xml).first(m_fed));
    DecodingErrors decoding;
    m_parser->context = xmlCreatePushParserCtxt(&sax, this, m_xml.constData(), int(m_fed), nullptr);
    if (decoding.seen() && m_firstError.isEmpty())
        m_firstError = undecodable;
    if (!m_parser->context) {
        // The token is now Invalid, so readNext returns at once and does not take the null context
        // for a refused DOCTYPE.
        raiseError(QStringLiteral("the document cannot be read"));  // out of memory
        return;
    }
    // No network, no entity substitution, no external DTD: the defaults
    // beside XML_PARSE_NONET. XML_PARSE_HUGE stays off (libxml2's limits).
    xmlCtxtUseOptions(m_parser->context, XML_PARSE_NONET);
}

// Defaulted here because the unique_ptr needs the complete Parser type to delete it.
MarkupReader::~MarkupReader() = default;

// Converts a dictionary string once and finds it again by its address. Callers keep the result
// over further calls, so m_names must not move its values when it grows.
const QString *MarkupReader::interned(const unsigned char *text) const
{
    if (!text)
        return &noName;
    auto it = m_names.find(text);
    if (it == m_names.end())
        it = m_names.emplace(text, fromXml(text)).first;
    return &it->second;
}

QString MarkupReader::arenaText(qsizetype at, qsizetype size) const
{
    return QString::fromUtf8(m_arena.data() + at, size);
}

// Drops the consumed events with their texts and parses one more slice. Call it only when the
// queue is used up, as it invalidates every offset and view into the arena. False means that
// nothing more will come, because of an error or the end; true may still leave the queue empty.
bool MarkupReader::parseMore()
{
    m_events.clear();
    m_rawAttributes.clear();
    m_rawNamespaces.clear();
    m_arena.clear();
    m_next = 0;
    xmlParserCtxtPtr context = m_parser->context;
    if (!context || !m_firstError.isEmpty() || m_fed > m_xml.size())
        return false;
    // Checked between slices only: a slice once started is parsed to its end.
    if (m_deadline.hasExpired()) {
        m_firstError = QStringLiteral("the document was not read within the time allowed");
        return false;
    }
    // Limits libxml2 does not keep: its dictionary holds every different name
    // for the parser's life (and our names table follows it).
    if (xmlDictSize(context->dict) > maxNames) {
        m_firstError = QStringLiteral("the document uses more than %1 different names").arg(maxNames);
        return false;
    }
    const qsizetype size = std::min(sliceSize, m_xml.size() - m_fed);
    // A document of 70000 bytes, 4 of them fed already, goes in slices of 32768, 32768 and 4460,
    // the last flagged as final. A document of up to 4 bytes still gets one empty final call,
    // without which the parser would not finish.
    const bool last = m_fed + size == m_xml.size();
    if (const qsizetype at = m_parser->tags.scan(QByteArrayView(m_xml).sliced(m_fed, size)); at >= 0) {
        const QByteArrayView before = QByteArrayView(m_xml).first(m_fed + at);
        m_firstError = QStringLiteral("an element has more than %1 attributes").arg(maxAttributes);
        m_errorLine = int(before.count('\n')) + 1;
        m_errorColumn = int(before.size() - before.lastIndexOf('\n'));
        return false;
    }
    DecodingErrors decoding;
    const int status = xmlParseChunk(context, m_xml.constData() + m_fed, int(size), last);
    m_fed += size + (last ? 1 : 0);  // past the end once the parser was told it is the end
    if (decoding.seen()) {
        // In place of the premature end that follows from it: a slice is
        // decoded before it is parsed.
        m_firstError = undecodable;
        // No position is claimed for this error, so lineNumber and columnNumber fall back to the
        // last token's.
        m_errorLine = m_errorColumn = 0;
    }
    if (status != 0 && m_firstError.isEmpty())
        m_firstError = QStringLiteral("the document is not well-formed");
    // True even after an error: the tokens before it are handed out first, and the next call
    // returns false.
    return true;
}

QStringView MarkupReader::name() const
{
    // Converted on first use, so names nobody asks for cost nothing. The key points into the
    // dictionary and stays good when the arena is cleared.
    if (!m_name)
        m_name = interned(m_nameKey);
    return *m_name;
}

const QString &MarkupReader::text() const
{
    // Decoded on first use; -1 then marks m_text as current. The arena still holds the bytes
    // because only readNext can lead to a refill.
    if (m_textAt >= 0) {
        m_text = arenaText(m_textAt, m_textSize);
        m_textAt = -1;
    }
    return m_text;
}

bool MarkupReader::isWhitespace() const
{
    const QString &chars = text();
    return m_token == QXmlStreamReader::Characters
        && std::all_of(chars.begin(), chars.end(),
                       [](QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; });
}

QString MarkupReader::prefix() const
{
    return m_prefix ? *interned(m_prefix) : QString();
}

QString MarkupReader::qualifiedName() const
{
    const QString p = prefix();
    return p.isEmpty() ? name().toString() : p + u':' + name().toString();
}

// Builds the attribute and declaration lists from the raw entries of this event. They are cleared
// only here, so on later tokens they still describe the last start tag.
void MarkupReader::startElement(const Event &event)
{
    m_attributes.clear();
    m_declarations.clear();
    ++m_depth;
    for (int i = 0; i < event.namespaceCount; ++i) {
        const RawNamespace &n = m_rawNamespaces[std::size_t(event.firstNamespace + i)];
        m_declarations.push_back({n.prefix ? *interned(n.prefix) : QString(), *interned(n.uri)});
    }
    for (int i = 0; i < event.attributeCount; ++i) {
        const RawAttribute &a = m_rawAttributes[std::size_t(event.firstAttribute + i)];
        const QString &prefix = *interned(a.prefix);
        const QString &name = *interned(a.name);
        m_attributes.push_back({prefix, name, prefix.isEmpty() ? name : prefix + u':' + name, *interned(a.uri),
                                arenaText(a.value, a.valueSize)});
    }
}

MarkupReader::TokenType MarkupReader::failed()
{
    raiseError(m_firstError.isEmpty() ? QStringLiteral("the document is not well-formed") : m_firstError);
    return m_token;
}

// Moves to the next token. Invalid and EndDocument are final: further calls return them again
// without reading.
MarkupReader::TokenType MarkupReader::readNext()
{
    if (m_token == QXmlStreamReader::Invalid || m_token == QXmlStreamReader::EndDocument)
        return m_token;
    // Only a refused DOCTYPE gets here. The first call reports the DTD token, so the caller can
    // react to it, and the second fails.
    if (!m_parser->context) {
        if (m_token == QXmlStreamReader::NoToken)
            return m_token = QXmlStreamReader::DTD;
        raiseError(QStringLiteral("document type declarations are not accepted"));
        return m_token;
    }
    m_text.clear();
    m_textAt = -1;
    m_cdata = false;
    // A loop, since a slice may yield no token at all, for example when it ends inside a long tag.
    while (m_next == m_events.size()) {
        if (!parseMore()) {
            // The end counts as regular only if there was no error and all elements handed out
            // have been closed.
            if (!m_firstError.isEmpty() || m_depth != 0)
                return failed();
            return m_token = QXmlStreamReader::EndDocument;
        }
    }
    const Event &event = m_events[m_next++];
    m_line = event.line;
    m_column = event.column;
    switch (event.type) {
    case QXmlStreamReader::StartElement:
    case QXmlStreamReader::EndElement:
        m_nameKey = event.name;
        m_uriKey = event.uri;
        m_prefix = event.prefix;
        // Null makes name() convert the new key when it is next asked.
        m_name = nullptr;
        if (event.type == QXmlStreamReader::StartElement)
            startElement(event);
        else
            --m_depth;
        break;
    case QXmlStreamReader::Characters:
    case QXmlStreamReader::Comment:
        m_textAt = event.text;
        m_textSize = event.textSize;
        m_cdata = event.cdata;
        break;
    case QXmlStreamReader::ProcessingInstruction:
        m_name = &m_piTarget;
        m_piTarget = arenaText(event.target, event.targetSize);
        if (event.text >= 0) {
            m_textAt = event.text;
            m_textSize = event.textSize;
        }
        break;
    case QXmlStreamReader::EntityReference:
        m_nameKey = event.name;
        m_name = nullptr;
        break;
    default:
        break;
    }
    return m_token = event.type;
}

// Returns false at the end of the surrounding element, which lets a caller loop over children.
// Each child must be read to its end tag first, or the next call descends into it.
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
    const QByteArrayView utf8 = readElementUtf8(behaviour);
    return utf8.isEmpty() ? QString() : QString::fromUtf8(utf8);
}

// Joins the element's text and leaves the reader on the end tag. The view points into the arena or
// m_joined and must be used before reading on. After an error the text so far is returned, so the
// caller has to check for the Invalid token.
QByteArrayView MarkupReader::readElementUtf8(QXmlStreamReader::ReadElementTextBehaviour behaviour)
{
    m_joined.clear();
    if (m_token != QXmlStreamReader::StartElement)
        return {};
    while (true) {
        switch (readNext()) {
        case QXmlStreamReader::Characters:
            if (m_joined.empty() && m_next < m_events.size() && m_events[m_next].type == QXmlStreamReader::EndElement) {
                // The usual value, one text and the end, both queued: the
                // arena keeps the text until the token after the end.
                const QByteArrayView text(m_arena.data() + m_textAt, m_textSize);
                // The view is taken before this call, which resets m_textAt. The end tag is
                // already queued, so no refill happens here.
                readNext();
                return text;
            }
            // Copied at once: reading on may refill the arena.
            m_joined.append(m_arena, std::size_t(m_textAt), std::size_t(m_textSize));
            break;
        case QXmlStreamReader::EndElement:
            return m_joined;
        case QXmlStreamReader::Comment:
        case QXmlStreamReader::ProcessingInstruction:
            break;
        case QXmlStreamReader::StartElement:
            if (behaviour == QXmlStreamReader::SkipChildElements) {
                // Depth counts the open child elements: in <a>x<b><c/></b>y</a> it goes 1, 2, 1,
                // 0, and the result is xy. Invalid is tested because it repeats forever and would
                // keep the loop running.
                for (int depth = 1; depth > 0;) {
                    const TokenType token = readNext();
                    if (token == QXmlStreamReader::Invalid)
                        return m_joined;
                    depth += token == QXmlStreamReader::StartElement ? 1 : token == QXmlStreamReader::EndElement ? -1 : 0;
                }
                break;
            }
            // Reached for any behaviour other than SkipChildElements.
            raiseError(QStringLiteral("Expected character data."));
            return m_joined;
        case QXmlStreamReader::Invalid:
            return m_joined;
        default:
            raiseError(QStringLiteral("entity references and document type declarations are not accepted"));
            return m_joined;
        }
    }
}

// Compares the URI, not the prefix. An unprefixed attribute has an empty URI, so it is found with
// an empty namespaceUri, not with that of its element.
QString MarkupReader::attribute(QStringView namespaceUri, QStringView name) const
{
    for (const Attribute &a : m_attributes)
        if (a.name == name && a.namespaceUri == namespaceUri)
            return a.value;
    return {};
}

// Makes the reader's state final, for its own errors and for those a caller raises.
void MarkupReader::raiseError(const QString &message)
{
    m_token = QXmlStreamReader::Invalid;
    m_error = message;
}

qint64 MarkupReader::lineNumber() const
{
    // The parser may have met its error while earlier tokens are still being handed out, so the
    // error's line applies only once the token is Invalid.
    return m_errorLine > 0 && m_token == QXmlStreamReader::Invalid ? m_errorLine : m_line;
}

qint64 MarkupReader::columnNumber() const
{
    return m_errorLine > 0 && m_token == QXmlStreamReader::Invalid ? m_errorColumn : m_column;
}

} // namespace soap
