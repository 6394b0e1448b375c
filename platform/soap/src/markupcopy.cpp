/*
 * Replays a reader's tokens on a writer while tracking which prefixes the copy itself has bound.
 * copyContent hands each child element to copyElement, which keeps one scope in m_scopes per open
 * element. Start tags and tokens that cannot be copied go to the caller's check, which has to
 * throw on Invalid and EndDocument, or the loops would not end.
 */
#include "markupcopy.h"

#include <algorithm>

namespace soap {

MarkupCopy::MarkupCopy(MarkupReader &in, MarkupWriter &out, TokenCheck check)
    : m_in(in), m_out(out), m_check(std::move(check))
{
}

void MarkupCopy::declareIfUnbound(QStringView prefix, QStringView uri)
{
    // The innermost binding of the prefix inside the copy decides.
    for (auto scope = m_scopes.rbegin(); scope != m_scopes.rend(); ++scope) {
        const auto binding = std::find_if(scope->begin(), scope->end(),
                                          [prefix](const auto &b) { return b.first == prefix; });
        if (binding == scope->end())
            continue;
        if (binding->second == uri)
            return;
        // A nearer binding to another URI hides the outer ones. With p bound to u1 outside and u2
        // inside, a use of u1 must declare p again.
        break;
    }
    m_scopes.back().emplace_back(prefix.toString(), uri.toString());
    m_out.writeAttribute(prefix.isEmpty() ? QStringLiteral("xmlns") : QStringLiteral("xmlns:") + prefix.toString(),
                         uri.toString());
}

void MarkupCopy::startElement()
{
    m_out.writeStartElement(m_in.qualifiedName());
    // The scope must exist before declareIfUnbound, which records new bindings in the last one.
    m_scopes.emplace_back();
    for (const MarkupReader::Declaration &d : m_in.namespaceDeclarations())
        declareIfUnbound(d.prefix, d.namespaceUri);
    // An unprefixed element without a namespace gets xmlns="" at the top of the copy, so a default
    // namespace at the destination cannot capture it.
    declareIfUnbound(m_in.prefix(), m_in.namespaceUri());
    for (const MarkupReader::Attribute &a : m_in.attributes()) {
        // Unprefixed attributes have no namespace, and the xml prefix is bound by definition.
        if (!a.prefix.isEmpty() && a.prefix != u"xml")
            declareIfUnbound(a.prefix, a.namespaceUri);
    }
    for (const MarkupReader::Attribute &a : m_in.attributes())
        m_out.writeAttribute(a.qualifiedName, a.value);
}

void MarkupCopy::copyElement()
{
    int depth = 0;
    QXmlStreamReader::TokenType token = m_in.tokenType();
    while (true) {
        switch (token) {
        case QXmlStreamReader::StartElement:
            // Depth counts from the copied element, which is 1, not from the document's root.
            m_check(token, ++depth);
            startElement();
            break;
        case QXmlStreamReader::EndElement:
            m_out.writeEndElement();
            m_scopes.pop_back();
            if (--depth == 0)
                return;
            break;
        default:
            if (!copyLeaf(token))
                m_check(token, depth);
            break;
        }
        token = m_in.readNext();
    }
}

// Text, comments and processing instructions: copied as they stand.
bool MarkupCopy::copyLeaf(QXmlStreamReader::TokenType token)
{
    switch (token) {
    case QXmlStreamReader::Characters:
        if (m_in.isCDATA())
            m_out.writeCDATA(m_in.text());
        else
            m_out.writeCharacters(m_in.text());
        return true;
    case QXmlStreamReader::Comment:
        m_out.writeComment(m_in.text());
        return true;
    case QXmlStreamReader::ProcessingInstruction:
        m_out.writeProcessingInstruction(m_in.processingInstructionTarget(), m_in.processingInstructionData());
        return true;
    default:
        return false;
    }
}

void MarkupCopy::copyContent()
{
    while (true) {
        const QXmlStreamReader::TokenType token = m_in.readNext();
        switch (token) {
        case QXmlStreamReader::StartElement:
            copyElement();
            break;
        // copyElement consumes each child's end tag, so this one belongs to the surrounding
        // element.
        case QXmlStreamReader::EndElement:
            return;
        default:
            if (!copyLeaf(token))
                m_check(token, 0);
            break;
        }
    }
}

} // namespace soap
