/*
 * Produces XML piece by piece, either appended straight to a QString or encoded as UTF-8 into a
 * private buffer that reaches the QByteArray only in flush(). A start tag stays open after
 * startElement() so that attributes and declarations can still join it; the next content or end
 * call closes it through finishStartElement(). Attributes therefore have to come before an
 * element's content. Open elements and namespace declarations sit on two stacks that popTag()
 * unwinds together. Output goes through put(), which picks the target, and the target has to
 * outlive the writer, whose destructor still flushes.
 */
#include "soap/markupwriter.h"

#include <cstring>

namespace soap {

MarkupWriter::MarkupWriter(QByteArray *out) : m_bytes(out) {}

MarkupWriter::MarkupWriter(QString *out) : m_text(out) {}

MarkupWriter::~MarkupWriter() { flush(); }

// The bytes written so far go to the target; an empty target takes the
// buffer over without a copy.
void MarkupWriter::flush()
{
    if (!m_bytes || !m_cursor)
        return;
    // The buffer's size is its capacity, so the unused bytes past the cursor are cut off before
    // the hand-over.
    m_buffer.truncate(m_cursor - m_buffer.constData());
    if (m_bytes->isEmpty())
        m_bytes->swap(m_buffer);
    else
        m_bytes->append(m_buffer);
    m_buffer = QByteArray();
    m_cursor = m_limit = nullptr;
}

void MarkupWriter::grow(qsizetype bytes)
{
    const qsizetype used = m_cursor ? m_cursor - m_buffer.constData() : 0;
    // Doubling keeps reallocations rare, and used + bytes covers one large piece: with 4000 of
    // 4096 bytes used and 9000 needed, the size becomes 13000, not 8192.
    const qsizetype capacity = std::max({m_buffer.size() * 2, used + bytes, qsizetype(4096)});
    m_buffer.resize(capacity);  // the bytes past the cursor are scratch
    // resize() can move the data, so both pointers are taken again from the new block.
    m_cursor = m_buffer.data() + used;
    m_limit = m_buffer.data() + capacity;
}

inline char *MarkupWriter::room(qsizetype bytes)
{
    // Before the first write and after a flush both pointers are null, their difference is 0, and
    // the buffer is allocated here. The caller advances the cursor itself.
    if (Q_UNLIKELY(m_limit - m_cursor < bytes))
        grow(bytes);
    return m_cursor;
}

// UTF-8 as QXmlStreamWriter's encoder writes it: a surrogate pair as one
// character, an unpaired surrogate as '?', a high surrogate that ends one
// piece paired with the next piece's first character.
void MarkupWriter::encode(QStringView text)
{
    const char16_t *in = text.utf16();
    const char16_t *const end = in + text.size();
    // One UTF-16 unit takes at most three bytes, since a surrogate pair gives four for two units.
    // The extra three cover a half pair left by the previous piece, whose completion writes four
    // bytes for one new unit. The loop below can then write without bounds checks.
    char *out = room(3 * (text.size() + 1));
    if (Q_UNLIKELY(m_pendingHigh)) {
        if (in != end && QChar::isLowSurrogate(*in)) {
            const char32_t c = QChar::surrogateToUcs4(m_pendingHigh, *in++);
            *out++ = char(0xf0 | (c >> 18));
            *out++ = char(0x80 | ((c >> 12) & 0x3f));
            *out++ = char(0x80 | ((c >> 6) & 0x3f));
            *out++ = char(0x80 | (c & 0x3f));
        } else if (in != end) {
            *out++ = '?';
        }
        if (in != end)
            m_pendingHigh = 0;
    }
    while (in != end) {
        const char16_t c = *in++;
        if (c < 0x80) {
            *out++ = char(c);
        } else if (c < 0x800) {
            *out++ = char(0xc0 | (c >> 6));
            *out++ = char(0x80 | (c & 0x3f));
        } else if (!QChar::isSurrogate(c)) {
            *out++ = char(0xe0 | (c >> 12));
            *out++ = char(0x80 | ((c >> 6) & 0x3f));
            *out++ = char(0x80 | (c & 0x3f));
        } else if (QChar::isHighSurrogate(c) && in == end) {
            m_pendingHigh = c;
        } else if (QChar::isHighSurrogate(c) && QChar::isLowSurrogate(*in)) {
            // Reading *in is in range because the branch above took the case in == end. The pair
            // d83d de00 gives U+1F600 and the bytes f0 9f 98 80.
            const char32_t u = QChar::surrogateToUcs4(c, *in++);
            *out++ = char(0xf0 | (u >> 18));
            *out++ = char(0x80 | ((u >> 12) & 0x3f));
            *out++ = char(0x80 | ((u >> 6) & 0x3f));
            *out++ = char(0x80 | (u & 0x3f));
        } else {
            *out++ = '?';
        }
    }
    m_cursor = out;
}

inline void MarkupWriter::put(QStringView text)
{
    if (m_text)
        m_text->append(text);
    else
        encode(text);
}

inline void MarkupWriter::put(char16_t c)
{
    // The shortcut below stores the character as a single byte, so callers may pass ASCII only.
    // With a high surrogate waiting, encode() has to settle that one first.
    if (m_text || Q_UNLIKELY(m_pendingHigh)) {
        put(QStringView(&c, 1));
        return;
    }
    *room(1) = char(c);
    ++m_cursor;
}

void MarkupWriter::writeStartDocument()
{
    finishStartElement();
    // Only byte output has an encoding to name.
    if (m_bytes)
        put(u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    else
        put(u"<?xml version=\"1.0\"?>");
}

void MarkupWriter::writeEndDocument()
{
    // One call can close two elements when an empty one is still open, so the loop tests the stack
    // and not a count.
    while (!m_tags.empty())
        writeEndElement();
    put(u'\n');
    flush();
}

// The innermost declaration of the URI; a new automatic prefix when there is none.
const MarkupWriter::Declaration &MarkupWriter::findNamespace(const QString &uri, bool writeDeclaration, bool noDefault)
{
    // Searching from the back lets an inner declaration win. The reference returned can point into
    // m_declarations, so it must not be used after the next push_back() or popTag().
    for (auto d = m_declarations.rbegin(); d != m_declarations.rend(); ++d)
        if (d->uri == uri && (!noDefault || !d->prefix.isEmpty()))
            return *d;
    if (uri.isEmpty())
        return m_noNamespace;
    QString prefix;
    // The counter is not lowered when elements close. If it stands at 0 and a caller has declared
    // n1 itself, n = 1 is rejected and n2 is taken.
    for (int n = ++m_prefixCount;; ++n) {
        prefix = u'n' + QString::number(n);
        if (std::none_of(m_declarations.begin(), m_declarations.end(),
                         [&prefix](const Declaration &d) { return d.prefix == prefix; }))
            break;
    }
    m_declarations.push_back({prefix, uri});
    if (writeDeclaration)
        this->writeDeclaration(m_declarations.back());
    return m_declarations.back();
}

void MarkupWriter::writeDeclaration(const Declaration &d)
{
    if (d.prefix.isEmpty()) {
        put(u" xmlns=\"");
    } else {
        put(u" xmlns:");
        put(d.prefix);
        put(u"=\"");
    }
    put(d.uri);
    put(u'"');
}

void MarkupWriter::finishStartElement()
{
    if (!m_inStartElement)
        return;
    if (m_inEmptyElement) {
        put(u"/>");
        popTag();
    } else {
        put(u'>');
    }
    m_inStartElement = m_inEmptyElement = false;
    // Declarations below this index are settled; those added after it, outside a tag, belong to
    // the next element.
    m_lastDeclaration = m_declarations.size();
}

void MarkupWriter::popTag()
{
    // With two outer declarations and three of its own, an element has declarationsSize 2, and the
    // list shrinks from five to two. The tag stack must not be empty.
    m_lastDeclaration = m_tags.back().declarationsSize;
    m_declarations.resize(m_lastDeclaration);
    m_tags.pop_back();
}

void MarkupWriter::startElement(const QString &namespaceUri, const QString &name)
{
    // Has to come first: it moves m_lastDeclaration, which the new tag records as the size to
    // return to.
    finishStartElement();
    const Declaration &d = findNamespace(namespaceUri);
    m_tags.push_back({d.prefix, name, m_lastDeclaration});
    put(u'<');
    if (!d.prefix.isEmpty()) {
        put(d.prefix);
        put(u':');
    }
    put(name);
    m_inStartElement = true;
    // Writes the declarations collected before this tag and a prefix that findNamespace() has just
    // generated.
    for (std::size_t i = m_lastDeclaration; i < m_declarations.size(); ++i)
        writeDeclaration(m_declarations[i]);
}

void MarkupWriter::writeStartElement(const QString &namespaceUri, const QString &name)
{
    startElement(namespaceUri, name);
}

void MarkupWriter::writeStartElement(const QString &qualifiedName) { startElement(QString(), qualifiedName); }

void MarkupWriter::writeEmptyElement(const QString &namespaceUri, const QString &name)
{
    startElement(namespaceUri, name);
    // This element needs no end call of its own: the next content, start or end call closes and
    // pops it.
    m_inEmptyElement = true;
}

void MarkupWriter::writeEndElement()
{
    if (m_tags.empty())
        return;
    if (m_inStartElement && !m_inEmptyElement) {
        // Nothing inside: closed as an empty element.
        put(u"/>");
        m_inStartElement = false;
        popTag();
        return;
    }
    // Closes an empty element that is still open, so that the end tag below is its parent's. If it
    // was the root, no parent is left.
    finishStartElement();
    if (m_tags.empty())
        return;
    const Tag &tag = m_tags.back();
    put(u"</");
    if (!tag.prefix.isEmpty()) {
        put(tag.prefix);
        put(u':');
    }
    put(tag.name);
    put(u'>');
    popTag();
}

void MarkupWriter::writeTextElement(const QString &namespaceUri, const QString &name, QStringView text)
{
    startElement(namespaceUri, name);
    // Closes the start tag even when the text is empty, so an empty value gets a start and an end
    // tag, not the short form.
    writeCharacters(text);
    writeEndElement();
}

void MarkupWriter::writeTextElement(const QString &qualifiedName, QStringView text)
{
    writeTextElement(QString(), qualifiedName, text);
}

void MarkupWriter::writeAttribute(const QString &namespaceUri, const QString &name, const QString &value)
{
    // An attribute without a prefix is in no namespace, whatever the default, so default
    // declarations are passed over. A new declaration is written at once, into the open tag.
    const Declaration &d = findNamespace(namespaceUri, true, true);
    put(u' ');
    if (!d.prefix.isEmpty()) {
        put(d.prefix);
        put(u':');
    }
    put(name);
    put(u"=\"");
    writeEscaped(value, true);
    put(u'"');
}

void MarkupWriter::writeAttribute(const QString &qualifiedName, const QString &value)
{
    put(u' ');
    put(qualifiedName);
    put(u"=\"");
    writeEscaped(value, true);
    put(u'"');
}

void MarkupWriter::writeNamespace(const QString &namespaceUri, const QString &prefix)
{
    // A URI already in scope is reused and nothing is written; otherwise a prefix is generated.
    if (prefix.isEmpty()) {
        findNamespace(namespaceUri, m_inStartElement);
        return;
    }
    m_declarations.push_back({prefix, namespaceUri});
    if (m_inStartElement)
        writeDeclaration(m_declarations.back());
}

void MarkupWriter::writeDefaultNamespace(const QString &namespaceUri)
{
    m_declarations.push_back({QString(), namespaceUri});
    if (m_inStartElement)
        writeDeclaration(m_declarations.back());
}

void MarkupWriter::writeCharacters(QStringView text)
{
    finishStartElement();
    writeEscaped(text, false);
}

void MarkupWriter::writeCDATA(QStringView text)
{
    finishStartElement();
    put(u"<![CDATA[");
    // The terminator is split over two sections: a]]>b becomes one holding a]] and one holding >b.
    for (qsizetype end; (end = text.indexOf(u"]]>")) >= 0; text = text.sliced(end + 3)) {
        put(text.first(end));
        put(u"]]]]><![CDATA[>");
    }
    put(text);
    put(u"]]>");
}

void MarkupWriter::writeComment(QStringView text)
{
    finishStartElement();
    put(u"<!--");
    put(text);
    put(u"-->");
}

void MarkupWriter::writeProcessingInstruction(QStringView target, QStringView data)
{
    finishStartElement();
    put(u"<?");
    put(target);
    if (!data.isNull()) {
        put(u' ');
        put(data);
    }
    put(u"?>");
}

// QXmlStreamWriter's escaping: markup characters as entities, white space in
// attributes as character references, characters XML cannot carry left out.
void MarkupWriter::writeEscaped(QStringView text, bool escapeWhitespace)
{
    const QChar *mark = text.begin();
    const QChar *const end = text.end();
    // mark is the start of the run not yet written. For a<b the pieces are a, the entity and b.
    for (const QChar *it = mark; it != end; ++it) {
        const char16_t c = it->unicode();
        if (c > u'>' && c < 0xfffe)
            continue;
        QStringView replacement;
        switch (c) {
        case u'<': replacement = u"&lt;"; break;
        case u'>': replacement = u"&gt;"; break;
        case u'&': replacement = u"&amp;"; break;
        case u'"': replacement = u"&quot;"; break;
        case u'\t':
            if (!escapeWhitespace)
                continue;
            replacement = u"&#9;";
            break;
        case u'\n':
            if (!escapeWhitespace)
                continue;
            replacement = u"&#10;";
            break;
        case u'\r':
            if (!escapeWhitespace)
                continue;
            replacement = u"&#13;";
            break;
        default:
            if (c > 0x1f && c < 0xfffe)
                continue;
            // replacement stays empty, so only the run before the character is written and mark
            // moves past it.
            break;  // not representable: dropped
        }
        put(QStringView(mark, it - mark));
        put(replacement);
        mark = it + 1;
    }
    put(QStringView(mark, end - mark));
}

} // namespace soap
