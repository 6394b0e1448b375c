#pragma once
// A pull reader over libxml2's SAX2 push parser with the part of
// QXmlStreamReader's interface the SOAP layer uses (its token types, names,
// text, attributes). QXmlStreamReader builds its text one character at a
// time; libxml2 reads the same documents several times faster. The document
// is parsed a slice at a time into a queue of tokens that readNext() hands
// out; no tree is built (libxml2's own xmlTextReader builds and frees a node
// per token, which cost twice the parsing itself).
//
// Hostile input stays harmless: the network is never reached, entities are
// never substituted, a document type declaration ends the reading before
// anything in it is used, and every error (libxml2's included) turns the
// stream Invalid, after the tokens before it, with a message that names the
// element and the line. So does a document past the reader's limits: more
// than maxAttributes attributes on an element, more than maxNames different
// names, or reading on past the deadline (checked between slices, which a
// bounded amount of work each).

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>
#include <QXmlStreamReader>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace soap {

class MarkupReader {
public:
    using TokenType = QXmlStreamReader::TokenType;
    struct Declaration {
        QString prefix;
        QString namespaceUri;
    };
    struct Attribute {
        QString prefix;
        QString name;
        QString qualifiedName;
        QString namespaceUri;
        QString value;
    };

    static constexpr int maxAttributes = 256;  // namespace declarations included
    static constexpr int maxNames = 10000;     // element and attribute names, prefixes and namespaces

    explicit MarkupReader(const QByteArray &xml);
    ~MarkupReader();
    MarkupReader(const MarkupReader &) = delete;
    MarkupReader &operator=(const MarkupReader &) = delete;

    TokenType readNext();
    TokenType tokenType() const { return m_token; }
    bool atEnd() const { return m_token == QXmlStreamReader::EndDocument || m_token == QXmlStreamReader::Invalid; }
    // Reads to the next child StartElement (true) or the current element's end (false).
    bool readNextStartElement();
    // On a StartElement: its text up to its EndElement. ErrorOnUnexpectedElement
    // makes a child element an error; SkipChildElements leaves children out.
    QString readElementText(QXmlStreamReader::ReadElementTextBehaviour behaviour);
    // The same as UTF-8, valid until the next token is read: values that are not
    // texts are parsed from it without building a string.
    QByteArrayView readElementUtf8(QXmlStreamReader::ReadElementTextBehaviour behaviour);

    QStringView name() const;
    // The current name's identity: within one reader, two keys are equal
    // exactly when the names are; nameOf() gives the name back.
    const void *nameKey() const { return m_nameKey; }
    QStringView nameOf(const void *key) const { return *interned(static_cast<const unsigned char *>(key)); }
    QStringView namespaceUri() const { return *interned(m_uriKey); }
    QString prefix() const;
    QString qualifiedName() const;
    // Characters and comments: the text; processing instructions: the data.
    const QString &text() const;
    QStringView processingInstructionTarget() const { return m_piTarget; }
    QStringView processingInstructionData() const { return text(); }
    bool isCDATA() const { return m_cdata; }
    bool isWhitespace() const;

    // The StartElement's attributes (namespace declarations apart).
    const std::vector<Attribute> &attributes() const { return m_attributes; }
    const std::vector<Declaration> &namespaceDeclarations() const { return m_declarations; }
    // The value of the attribute namespaceUri:name; null when it is missing.
    QString attribute(QStringView namespaceUri, QStringView name) const;

    bool hasError() const { return m_token == QXmlStreamReader::Invalid; }
    const QString &errorString() const { return m_error; }
    qint64 lineNumber() const;
    qint64 columnNumber() const;

    void raiseError(const QString &message);

    // Reading stops with an error once the deadline passes.
    void setDeadline(QDeadlineTimer deadline) { m_deadline = deadline; }
    qsizetype documentSize() const { return m_xml.size(); }

private:
    struct Parser;
    struct Callbacks;
    // A token as the parser reported it. Names and namespace URIs are
    // libxml2's, interned in its dictionary for the parser's lifetime;
    // texts are kept in m_arena.
    struct Event {
        TokenType type;
        bool cdata = false;
        const unsigned char *name = nullptr;  // elements; entity references
        const unsigned char *prefix = nullptr;
        const unsigned char *uri = nullptr;
        qsizetype text = 0, textSize = 0;     // characters, comments, PI data
        qsizetype target = 0, targetSize = 0; // PI target
        int firstAttribute = 0, attributeCount = 0;
        int firstNamespace = 0, namespaceCount = 0;
        int line = 0, column = 0;
    };
    struct RawAttribute {
        const unsigned char *name, *prefix, *uri;
        qsizetype value, valueSize;
    };
    struct RawNamespace {
        const unsigned char *prefix, *uri;
    };

    bool parseMore();  // the next slice of the document into the queue; false when none is left
    const QString *interned(const unsigned char *text) const;
    QString arenaText(qsizetype at, qsizetype size) const;
    void startElement(const Event &event);
    TokenType failed();

    QByteArray m_xml;  // libxml2 reads it in slices
    qsizetype m_fed = 0;
    QDeadlineTimer m_deadline{QDeadlineTimer::Forever};
    std::unique_ptr<Parser> m_parser;
    std::vector<Event> m_events;  // the queue, from m_next
    std::size_t m_next = 0;
    std::vector<RawAttribute> m_rawAttributes;
    std::vector<RawNamespace> m_rawNamespaces;
    std::string m_arena;
    mutable std::unordered_map<const unsigned char *, QString> m_names;  // libxml2 interns names and URIs
    int m_depth = 0;                                               // open elements handed out
    int m_parseDepth = 0;                                          // open elements parsed
    qsizetype m_textRun = 0;                                       // bytes of the text being parsed
    TokenType m_token = QXmlStreamReader::NoToken;
    // Names are looked up only when asked for.
    const unsigned char *m_nameKey = nullptr;
    const unsigned char *m_uriKey = nullptr;
    const unsigned char *m_prefix = nullptr;
    mutable const QString *m_name = nullptr;  // the name behind m_nameKey, once looked up
    int m_line = 1;
    int m_column = 1;
    // Texts are converted only when asked for.
    mutable qsizetype m_textAt = -1;  // in m_arena; -1: m_text holds the text
    qsizetype m_textSize = 0;
    mutable QString m_text;
    std::string m_joined;     // readElementUtf8's result
    QString m_piTarget;
    bool m_cdata = false;
    std::vector<Attribute> m_attributes;
    std::vector<Declaration> m_declarations;
    QString m_error;
    QString m_firstError;  // libxml2's first complaint, as we word it
    int m_errorLine = 0;
    int m_errorColumn = 0;
};

} // namespace soap
