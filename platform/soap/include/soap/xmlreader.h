#pragma once
// Reads remotable records back from XML, through the type registry: the
// reverse of XmlWriter. Elements the record does not know are skipped; a
// document type declaration (and with it any entity), malformed XML, a value
// of the wrong type or nesting deeper than maxDepth is an XmlError naming
// the element, never a crash.
//
// What a document builds is bounded too: the records, arrays and texts read
// from it are counted as they are made, and may take at most
// memoryPerDocumentByte times the document's size in memory (and at least
// minimumMemoryBudget): a short element can stand for a large record, and
// millions of them for gigabytes. Past the budget the reading stops with an
// XmlError.

#include "remotable.h"
#include "typeregistry.h"
#include "xmlerror.h"

#include "markupreader.h"

#include <QStringList>

#include <functional>
#include <memory>

namespace soap {

class XmlReader {
public:
    static constexpr int maxDepth = 256;
    static constexpr qint64 memoryPerDocumentByte = 2;
    static constexpr qint64 minimumMemoryBudget = 128 * 1024 * 1024;

    explicit XmlReader(MarkupReader &in, const RemotableTypeRegistry &types = RemTypeRegistry());

    // Elements a record or array does not know: skipped (answers may carry
    // more than the contract knows), or refused (a record given by hand,
    // where one is a mistake that would otherwise leave the field empty).
    enum class UnknownElements { Skip, Refuse };
    void setUnknownElements(UnknownElements unknown) { m_unknown = unknown; }

    // Reads the element the stream is positioned on (a StartElement) as a
    // record of the type (or of a derived type named by xsi:type).
    std::unique_ptr<Remotable> readRecord(const TypeInfo &type);
    // Reads the element as a value of the type.
    Value readValue(const TypeInfo &type, const QString &propertyItemName = {});
    // Reads the element as a field or part with these options: a nil where
    // none is allowed gives the type's default and a warning. With keepText
    // (a field of an open record, whose type is a guess) a value that does
    // not parse is kept as its text, with a warning, instead of failing.
    Value readField(const TypeInfo &type, XmlOptions options, const QString &propertyItemName = {},
                    bool keepText = false);

    // What was read although it does not fit the contract, one line each.
    const QStringList &warnings() const { return m_warnings; }

    // A whole document whose root element is a record of the type.
    static std::unique_ptr<Remotable> fromXml(const QByteArray &xml, const TypeInfo &type,
                                              const RemotableTypeRegistry &types = RemTypeRegistry(),
                                              UnknownElements unknown = UnknownElements::Skip);
    // A whole document; the class is the one registered first for the root
    // element's namespace and name.
    static std::unique_ptr<Remotable> fromXml(const QByteArray &xml,
                                              const RemotableTypeRegistry &types = RemTypeRegistry());

private:
    struct Cache;
    void readFields(Remotable &record);
    void skipElement();
    void skipUnknown(const QString &container);  // skips or refuses per m_unknown
    QString captureElement();  // the current element with its content, as markup
    std::function<void(QXmlStreamReader::TokenType, int)> copyCheck();
    void checkToken(QXmlStreamReader::TokenType token) const;  // fails on errors, DTDs, entities
    [[noreturn]] void fail(const QString &what) const;
    bool nextChild();  // advances to the next child StartElement; false at the parent's EndElement
    void charge(qint64 bytes);  // fails once the memory of what was built passes the budget
    Value readScalar(const TypeInfo &type, bool keepText);

    MarkupReader &m_in;
    const RemotableTypeRegistry &m_types;
    int m_depth = 0;
    std::shared_ptr<Cache> m_cache;
    QString m_scratch;  // the text of a value that is not a text, reused
    qint64 m_budget;
    UnknownElements m_unknown = UnknownElements::Skip;
    qint64 m_used = 0;
    QStringList m_warnings;
};

// Parses a scalar or enumeration value from its lexical form; null on error.
std::optional<Value> parseScalar(QStringView text, const TypeInfo &type);

} // namespace soap
