/*
 * Walks the bytes as a state machine whose state lives in members, so a piece may end anywhere and
 * the next scan() call resumes there. An attribute is counted by its '=' outside quotes, starting
 * from zero in each start tag. Pieces must come in document order, with a new scanner for each
 * document.
 */
#include "tagscanner.h"

#include <cstring>

namespace soap {

qsizetype TagScanner::scan(QByteArrayView bytes)
{
    const char *const begin = bytes.data();
    const char *const end = begin + bytes.size();
    for (const char *p = begin; p < end; ++p) {
        const char c = *p;
        switch (m_state) {
        case State::Text:
            // Most bytes are text: skipped to the next markup at once.
            p = static_cast<const char *>(std::memchr(p, '<', std::size_t(end - p)));
            // No markup in the rest of this piece; the state stays Text for the next one.
            if (!p)
                return -1;
            m_state = State::Open;
            break;
        case State::Open:
            m_closing = 0;
            if (c == '!') {
                m_state = State::Bang;
                break;
            }
            if (c == '?') {
                m_state = State::Instruction;
                break;
            }
            if (c == '/') {
                m_state = State::EndTag;
                break;
            }
            m_state = State::StartTag;  // this is the tag's first character
            m_attributes = 0;
            [[fallthrough]];
        case State::StartTag:
            if (c == '>') {
                m_state = State::Text;
            } else if (c == '"' || c == '\'') {
                m_quote = c;
                m_state = State::Quoted;
            } else if (c == '=' && ++m_attributes > m_maxAttributes) {
                return p - begin;
            }
            break;
        case State::Bang:
            m_state = c == '-' ? State::CommentOpen : c == '[' ? State::CData : State::Declaration;
            break;
        case State::CommentOpen:
            m_state = c == '-' ? State::Comment : State::Declaration;
            break;
        case State::Comment:
            // Tested before the count changes, since '>' resets it. The opening dashes are not
            // counted, so a '>' right after them does not end the comment.
            if (c == '>' && m_closing >= 2)
                m_state = State::Text;
            m_closing = c == '-' ? m_closing + 1 : 0;
            break;
        case State::CData:
            if (c == '>' && m_closing >= 2)
                m_state = State::Text;
            m_closing = c == ']' ? m_closing + 1 : 0;
            break;
        case State::Instruction:
            if (c == '>' && m_closing)
                m_state = State::Text;
            m_closing = c == '?';
            break;
        case State::Declaration:
        case State::EndTag:
            if (c == '>')
                m_state = State::Text;
            break;
        case State::Quoted:
            // Only the same kind of quote ends the value; '>' and '=' inside it are ignored.
            if (c == m_quote)
                m_state = State::StartTag;
            break;
        }
    }
    return -1;
}

} // namespace soap
