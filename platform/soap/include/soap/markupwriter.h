#pragma once
// A lean XML writer that produces exactly what QXmlStreamWriter writes for
// the calls the SOAP layer makes (its automatic prefixes n1, n2... counted
// per writer, its escaping, its empty-element and declaration rules), at a
// fraction of its cost: QXmlStreamWriter converts and copies every piece on
// its way to the device. Text is gathered as UTF-16 and encoded once.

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
    void writeTextElement(const QString &namespaceUri, const QString &name, const QString &text);
    void writeTextElement(const QString &qualifiedName, const QString &text);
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

    QByteArray *m_bytes = nullptr;
    QString m_buffer;
    QString &m_text;
    std::vector<Declaration> m_declarations{{QStringLiteral("xml"), QStringLiteral("http://www.w3.org/XML/1998/namespace")}};
    std::vector<Tag> m_tags;
    Declaration m_noNamespace;
    std::size_t m_lastDeclaration = 1;
    int m_prefixCount = 0;
    bool m_inStartElement = false;
    bool m_inEmptyElement = false;
};

} // namespace soap
