/*
 * Splits an Oracle statement into tokens in one pass from left to right. The first characters at
 * each position choose the kind, and every character lands in exactly one token, so joining the
 * texts gives back the input. Malformed input raises no error here. parameterNames works on these
 * tokens and so ignores colons inside strings and comments.
 */
#include "sql_lexer.h"

namespace db::sql {

namespace {

bool isIdentStart(QChar c) { return c.isLetter() || c == u'_'; }
// Digits, $ and # may continue a name but not start one: V$SESSION is one token.
bool isIdentPart(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#'; }

// Length of a literal delimited by `quote`, where a doubled quote stands for one.
qsizetype quotedLength(const QString &s, qsizetype start, QChar quote)
{
    // For 'it''s' the scan meets the doubled quote at 3, jumps to 5 and ends at the quote at 6,
    // giving length 7 with both delimiters.
    qsizetype i = start + 1;
    while (i < s.size()) {
        if (s[i] == quote) {
            if (i + 1 < s.size() && s[i + 1] == quote) {
                i += 2;
                continue;
            }
            return i + 1 - start;
        }
        ++i;
    }
    return s.size() - start;   // unterminated: the database reports it
}

} // namespace

std::vector<Token> tokenize(const QString &sql)
{
    std::vector<Token> tokens;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    // Every branch must pass a length of at least 1, or the loop below would never end.
    auto push = [&](TokenKind kind, qsizetype len) {
        tokens.push_back({kind, sql.mid(i, len)});
        i += len;
    };
    while (i < n) {
        const QChar c = sql[i];
        const QChar next = i + 1 < n ? sql[i + 1] : QChar();
        if (c.isSpace()) {
            qsizetype j = i;
            while (j < n && sql[j].isSpace())
                ++j;
            push(TokenKind::Space, j - i);
        } else if (c == u'-' && next == u'-') {
            qsizetype j = i;
            // The line break stays outside the comment and starts the next Space token.
            while (j < n && sql[j] != u'\n')
                ++j;
            push(TokenKind::Comment, j - i);
        } else if (c == u'/' && next == u'*') {
            const qsizetype end = sql.indexOf(u"*/", i + 2);
            push(TokenKind::Comment, (end < 0 ? n : end + 2) - i);
        } else if (c == u'\'') {
            push(TokenKind::String, quotedLength(sql, i, u'\''));
        } else if (c == u'"') {
            push(TokenKind::QuotedIdent, quotedLength(sql, i, u'"'));
        } else if (c == u':' && i + 1 < n && isIdentPart(next)) {
            // In ":=" the next character is no name part, so it falls through to the operators,
            // while ":1" is a parameter.
            qsizetype j = i + 1;
            while (j < n && isIdentPart(sql[j]))
                ++j;
            push(TokenKind::Param, j - i);
        } else if (c.isDigit() || (c == u'.' && next.isDigit())) {
            qsizetype j = i;
            while (j < n && (sql[j].isDigit() || sql[j] == u'.'))
                ++j;
            // An exponent counts only when a digit follows: "2E-3" is one number, but "1em" gives
            // the number 1 and the name em.
            if (j < n && (sql[j] == u'e' || sql[j] == u'E')) {
                qsizetype k = j + 1;
                if (k < n && (sql[k] == u'+' || sql[k] == u'-'))
                    ++k;
                if (k < n && sql[k].isDigit()) {
                    while (k < n && sql[k].isDigit())
                        ++k;
                    j = k;
                }
            }
            push(TokenKind::Number, j - i);
        } else if (isIdentStart(c)) {
            qsizetype j = i;
            while (j < n && isIdentPart(sql[j]))
                ++j;
            push(TokenKind::Ident, j - i);
        } else {
            static const char16_t *const twoChar[] = {u"||", u"<=", u">=", u"<>", u"!=", u":=", u"=>", u"=="};
            qsizetype len = 1;
            for (const char16_t *op : twoChar) {
                // At the last character the view holds one character, matches no pair and leaves
                // the length at 1.
                if (QStringView(sql).mid(i, 2) == QStringView(op)) {
                    len = 2;
                    break;
                }
            }
            push(TokenKind::Op, len);
        }
    }
    return tokens;
}

QStringList parameterNames(const QString &sql)
{
    QStringList names;
    for (const Token &t : tokenize(sql)) {
        if (t.kind != TokenKind::Param)
            continue;
        // Drops the colon. For ":Id + :ID" the result is just Id.
        const QString name = t.text.mid(1);
        if (!names.contains(name, Qt::CaseInsensitive))
            names.append(name);
    }
    return names;
}

} // namespace db::sql
