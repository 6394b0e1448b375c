#pragma once
// A pull reader over libxml2's xmlTextReader with the part of
// QXmlStreamReader's interface the SOAP layer uses (its token types, names,
// text, attributes). QXmlStreamReader builds its text one character at a
// time; libxml2 reads the same documents several times faster.
//
// Hostile input stays harmless: the network is never reached, entities are
// never substituted, a document type declaration ends the reading before
// anything in it is used, and every error (libxml2's included) turns the
// stream Invalid with a message that names the element and the line.

#include <QByteArray>
#include <QString>
#include <QXmlStreamReader>

#include <memory>
#include <string>
#include <string_view>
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

    QStringView name() const { return *m_name; }
    QStringView namespaceUri() const { return *m_namespaceUri; }
    QString prefix() const;
    QString qualifiedName() const;
    // Characters and comments: the text; processing instructions: the data.
    const QString &text() const { return m_text; }
    QStringView processingInstructionTarget() const { return *m_name; }
    QStringView processingInstructionData() const { return m_text; }
    bool isCDATA() const { return m_cdata; }
    bool isWhitespace() const { return m_whitespace; }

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

private:
    struct Reader;
    const QString *interned(const unsigned char *text) const;
    void takeNames();
    const QString *namespaceOf(const unsigned char *href);
    void startElement();
    TokenType failed();

    QByteArray m_xml;  // libxml2 reads it in place
    std::unique_ptr<Reader> m_reader;
    mutable std::unordered_map<const unsigned char *, QString> m_names;  // libxml2 interns names
    std::vector<const QString *> m_open;                           // names of the open elements
    TokenType m_token = QXmlStreamReader::NoToken;
    const QString *m_name = nullptr;
    const QString *m_namespaceUri = nullptr;
    const void *m_node = nullptr;  // libxml2's node of the current element
    // Namespace URIs are not interned by libxml2: the last one is kept to
    // spare a lookup, since neighbouring elements mostly share theirs.
    std::unordered_map<std::string, QString> m_uris;
    std::string_view m_lastHref;
    const QString *m_lastUri = nullptr;
    QString m_text;
    bool m_cdata = false;
    bool m_whitespace = false;
    bool m_pendingEnd = false;  // <a/>: libxml2 gives no end of its own
    std::vector<Attribute> m_attributes;
    std::vector<Declaration> m_declarations;
    QString m_error;
    QString m_firstError;  // libxml2's first complaint, as we word it
    int m_errorLine = 0;
    int m_errorColumn = 0;
};

} // namespace soap
