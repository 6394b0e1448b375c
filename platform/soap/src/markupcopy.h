#pragma once
// Copies XML markup from a reader to a writer as it was written: prefixes
// kept, and every namespace the copy uses but that was declared outside it
// declared on the way, so the copy stands on its own wherever it goes.

#include "soap/markupreader.h"
#include "soap/markupwriter.h"

#include <functional>

namespace soap {

class MarkupCopy {
public:
    // Called with every token read; throws to stop the copy (errors, DTDs,
    // entities, nesting too deep at the given element depth).
    using TokenCheck = std::function<void(QXmlStreamReader::TokenType token, int depth)>;

    MarkupCopy(MarkupReader &in, MarkupWriter &out, TokenCheck check);

    // The current element (a StartElement) with its content; the reader ends
    // on its EndElement.
    void copyElement();
    // The content of the current element up to its EndElement, which is read
    // but not copied.
    void copyContent();

private:
    bool copyLeaf(QXmlStreamReader::TokenType token);
    void startElement();
    void declareIfUnbound(QStringView prefix, QStringView uri);

    MarkupReader &m_in;
    MarkupWriter &m_out;
    TokenCheck m_check;
    std::vector<std::vector<std::pair<QString, QString>>> m_scopes;  // prefix, URI per open element
};

} // namespace soap
