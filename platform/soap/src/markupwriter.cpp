#include "soap/markupwriter.h"

namespace soap {

MarkupWriter::MarkupWriter(QByteArray *out) : m_bytes(out), m_text(m_buffer) {}

MarkupWriter::MarkupWriter(QString *out) : m_text(*out) {}

MarkupWriter::~MarkupWriter() { flush(); }

void MarkupWriter::flush()
{
    if (m_bytes && !m_buffer.isEmpty()) {
        m_bytes->append(m_buffer.toUtf8());
        m_buffer.clear();
    }
}

void MarkupWriter::writeStartDocument()
{
    finishStartElement();
    m_text += m_bytes ? u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>" : u"<?xml version=\"1.0\"?>";
}

void MarkupWriter::writeEndDocument()
{
    while (!m_tags.empty())
        writeEndElement();
    m_text += u'\n';
    flush();
}

// The innermost declaration of the URI; a new automatic prefix when there is none.
const MarkupWriter::Declaration &MarkupWriter::findNamespace(const QString &uri, bool writeDeclaration, bool noDefault)
{
    for (auto d = m_declarations.rbegin(); d != m_declarations.rend(); ++d)
        if (d->uri == uri && (!noDefault || !d->prefix.isEmpty()))
            return *d;
    if (uri.isEmpty())
        return m_noNamespace;
    QString prefix;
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
        m_text += u" xmlns=\"";
    } else {
        m_text += u" xmlns:";
        m_text += d.prefix;
        m_text += u"=\"";
    }
    m_text += d.uri;
    m_text += u'"';
}

void MarkupWriter::finishStartElement()
{
    if (!m_inStartElement)
        return;
    if (m_inEmptyElement) {
        m_text += u"/>";
        popTag();
    } else {
        m_text += u'>';
    }
    m_inStartElement = m_inEmptyElement = false;
    m_lastDeclaration = m_declarations.size();
}

void MarkupWriter::popTag()
{
    m_lastDeclaration = m_tags.back().declarationsSize;
    m_declarations.resize(m_lastDeclaration);
    m_tags.pop_back();
}

void MarkupWriter::startElement(const QString &namespaceUri, const QString &name)
{
    finishStartElement();
    const Declaration &d = findNamespace(namespaceUri);
    m_tags.push_back({d.prefix, name, m_lastDeclaration});
    m_text += u'<';
    if (!d.prefix.isEmpty()) {
        m_text += d.prefix;
        m_text += u':';
    }
    m_text += name;
    m_inStartElement = true;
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
    m_inEmptyElement = true;
}

void MarkupWriter::writeEndElement()
{
    if (m_tags.empty())
        return;
    if (m_inStartElement && !m_inEmptyElement) {
        // Nothing inside: closed as an empty element.
        m_text += u"/>";
        m_inStartElement = false;
        popTag();
        return;
    }
    finishStartElement();
    if (m_tags.empty())
        return;
    const Tag &tag = m_tags.back();
    m_text += u"</";
    if (!tag.prefix.isEmpty()) {
        m_text += tag.prefix;
        m_text += u':';
    }
    m_text += tag.name;
    m_text += u'>';
    popTag();
}

void MarkupWriter::writeTextElement(const QString &namespaceUri, const QString &name, const QString &text)
{
    startElement(namespaceUri, name);
    writeCharacters(text);
    writeEndElement();
}

void MarkupWriter::writeTextElement(const QString &qualifiedName, const QString &text)
{
    writeTextElement(QString(), qualifiedName, text);
}

void MarkupWriter::writeAttribute(const QString &namespaceUri, const QString &name, const QString &value)
{
    const Declaration &d = findNamespace(namespaceUri, true, true);
    m_text += u' ';
    if (!d.prefix.isEmpty()) {
        m_text += d.prefix;
        m_text += u':';
    }
    m_text += name;
    m_text += u"=\"";
    writeEscaped(value, true);
    m_text += u'"';
}

void MarkupWriter::writeAttribute(const QString &qualifiedName, const QString &value)
{
    m_text += u' ';
    m_text += qualifiedName;
    m_text += u"=\"";
    writeEscaped(value, true);
    m_text += u'"';
}

void MarkupWriter::writeNamespace(const QString &namespaceUri, const QString &prefix)
{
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
    m_text += u"<![CDATA[";
    for (qsizetype end; (end = text.indexOf(u"]]>")) >= 0; text = text.sliced(end + 3)) {
        m_text += text.first(end);
        m_text += u"]]]]><![CDATA[>";
    }
    m_text += text;
    m_text += u"]]>";
}

void MarkupWriter::writeComment(QStringView text)
{
    finishStartElement();
    m_text += u"<!--";
    m_text += text;
    m_text += u"-->";
}

void MarkupWriter::writeProcessingInstruction(QStringView target, QStringView data)
{
    finishStartElement();
    m_text += u"<?";
    m_text += target;
    if (!data.isNull()) {
        m_text += u' ';
        m_text += data;
    }
    m_text += u"?>";
}

// QXmlStreamWriter's escaping: markup characters as entities, white space in
// attributes as character references, characters XML cannot carry left out.
void MarkupWriter::writeEscaped(QStringView text, bool escapeWhitespace)
{
    const QChar *mark = text.begin();
    const QChar *const end = text.end();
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
            break;  // not representable: dropped
        }
        m_text.append(mark, it - mark);
        m_text += replacement;
        mark = it + 1;
    }
    m_text.append(mark, end - mark);
}

} // namespace soap
