#pragma once
// Counts the attributes of each start tag in a document's bytes before
// libxml2 parses them. libxml2 2.9 checks a tag's attributes for duplicates
// pair by pair, and in push mode parses a tag only once it has all of it, in
// one call: a tag with 200,000 attributes takes seconds that no check between
// slices can interrupt. The scan is exact for well-formed documents in an
// ASCII-compatible encoding; in others a character can look like markup, which
// can only end a tag early, at its next '>'.

#include <QByteArrayView>

namespace soap {

class TagScanner {
public:
    explicit TagScanner(int maxAttributes) : m_maxAttributes(maxAttributes) {}

    // Scans the next bytes of the document (a continuation of the previous
    // ones): the offset in them of the attribute that passes the limit, or -1.
    qsizetype scan(QByteArrayView bytes);

private:
    enum class State : unsigned char {
        Text, Open, Bang, CommentOpen, Comment, CData, Instruction, Declaration, EndTag, StartTag, Quoted
    };

    int m_maxAttributes;
    State m_state = State::Text;
    char m_quote = 0;
    int m_closing = 0;     // closing characters seen: the "--" of a comment, "]]" of CDATA, "?" of an instruction
    int m_attributes = 0;  // of the start tag being scanned
};

} // namespace soap
