#pragma once
#include "db/export.h"
#include <QString>
#include <QStringList>
#include <vector>

namespace db::sql {

// Tokens of an Oracle statement. Strings, quoted identifiers and comments are
// single tokens so that no rewrite ever looks inside them.
enum class TokenKind { Space, Comment, String, QuotedIdent, Ident, Number, Param, Op };

struct Token {
    TokenKind kind;
    QString text;

    bool isTrivia() const { return kind == TokenKind::Space || kind == TokenKind::Comment; }
    bool isWord(QStringView word) const
    {
        return kind == TokenKind::Ident && text.compare(word, Qt::CaseInsensitive) == 0;
    }
    bool isOp(QStringView op) const { return kind == TokenKind::Op && text == op; }
};

NORDADB_API std::vector<Token> tokenize(const QString &sql);

// Names of the ":name" parameters in order of first occurrence, each once
// (compared without regard to case), spelled as at the first occurrence.
NORDADB_API QStringList parameterNames(const QString &sql);

} // namespace db::sql
