#pragma once
// A lean XML writer that produces exactly what QXmlStreamWriter writes for
// the calls the SOAP layer makes (its automatic prefixes n1, n2... counted
// per writer, its escaping, its empty-element and declaration rules), at a
// fraction of its cost: QXmlStreamWriter converts and copies every piece on
// its way to the device. A byte array target gets UTF-8 written straight into
// one growing buffer, encoded as QXmlStreamWriter's encoder does (an unpaired
// surrogate becomes '?'); a string target gets the UTF-16 text as it is.

#include <QByteArray>
#include <QString>

#include <vector>

namespace soap {

class MarkupWriter {
public:
    explicit MarkupWriter(QByteArray *out);  // UTF-8, declared as such
    explicit MarkupWriter(QString *out);     // no encoding in the declaration
    ~MarkupWriter();
    MarkupWriter(const MarkupWriter &) = delete;
    MarkupWriter &operator=(const MarkupWriter &) = delete;

    void writeStartDocument();
    void writeEndDocument();  // closes what is open and hands the bytes over
    void writeStartElement(const QString &namespaceUri, const QString &name);
    void writeStartElement(const QString &qualifiedName);
    void writeEmptyElement(const QString &namespaceUri, const QString &name);
    void writeEndElement();
    void writeTextElement(const QString &namespaceUri, const QString &name, QStringView text);
    void writeTextElement(const QString &qualifiedName, QStringView text);
    void writeAttribute(const QString &namespaceUri, const QString &name, const QString &value);
    void writeAttribute(const QString &qualifiedName, const QString &value);
    void writeNamespace(const QString &namespaceUri, const QString &prefix = {});
    void writeDefaultNamespace(const QString &namespaceUri);
    void writeCharacters(QStringView text);
    void writeCDATA(QStringView text);
    void writeComment(QStringView text);
    void writeProcessingInstruction(QStringView target, QStringView data);

private:
    struct Declaration {
        QString prefix;
        QString uri;
    };
    struct Tag {
        QString prefix;
        QString name;
        std::size_t declarationsSize;
    };

    const Declaration &findNamespace(const QString &uri, bool writeDeclaration = false, bool noDefault = false);
    void writeDeclaration(const Declaration &d);
    void startElement(const QString &namespaceUri, const QString &name);
    void finishStartElement();
    void popTag();
    void writeEscaped(QStringView text, bool escapeWhitespace);
    void flush();

    // Output primitives: markup characters (ASCII) and text as it stands.
    void put(char16_t c);
    template<qsizetype N> void put(const char16_t (&ascii)[N]) { put(QStringView(ascii, N - 1)); }
    void put(QStringView text);
    void encode(QStringView text);     // UTF-8 target: text into the buffer
    char *room(qsizetype bytes);       // UTF-8 target: space for so many bytes at the cursor
    void grow(qsizetype bytes);

    QByteArray *m_bytes = nullptr;     // UTF-8 target, filled on flush
    QString *m_text = nullptr;         // UTF-16 target, written directly
    QByteArray m_buffer;               // UTF-8: the bytes so far, up to m_cursor
    char *m_cursor = nullptr;
    char *m_limit = nullptr;
    char16_t m_pendingHigh = 0;        // a high surrogate that ended the last piece
    std::vector<Declaration> m_declarations{{QStringLiteral("xml"), QStringLiteral("http://www.w3.org/XML/1998/namespace")}};
    std::vector<Tag> m_tags;
    Declaration m_noNamespace;
    std::size_t m_lastDeclaration = 1;
    int m_prefixCount = 0;
    bool m_inStartElement = false;
    bool m_inEmptyElement = false;
};

} // namespace soap
