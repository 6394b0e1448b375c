/*
 * Turns a raw error message into a stored readable text: patterns are tried in table order, the
 * first one found in the message supplies the text, and fillIn replaces the placeholders with the
 * help of the match position. If no row matches or the query cannot be prepared, a built-in text
 * takes the same way through fillIn.
 */
#include "error_texts.h"

#include <sqlite3.h>

namespace hostdb {

namespace {

QString fillIn(QString text, const QString &raw, qsizetype matchedAt)
{
    if (text.contains(QStringLiteral("{detalhe}"))) {
        // For "X-1: Saldo insuficiente" followed by a newline and more text, matched at 0, the
        // line ends at the newline, the part up to the first ": " is cut off, and the detail is
        // "Saldo insuficiente". A blank result falls back to the whole message.
        qsizetype lineEnd = raw.indexOf(u'\n', matchedAt);
        if (lineEnd < 0)
            lineEnd = raw.size();
        QString line = raw.mid(matchedAt, lineEnd - matchedAt);
        const qsizetype colon = line.indexOf(QStringLiteral(": "));
        if (colon >= 0)
            line = line.mid(colon + 2);
        line = line.trimmed();
        text.replace(QStringLiteral("{detalhe}"), line.isEmpty() ? raw : line);
    }
    // Replaced last, so a literal {detalhe} inside the raw message is not expanded.
    text.replace(QStringLiteral("{mensagem}"), raw);
    return text;
}

QString columnText(sqlite3_stmt *stmt, int column)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, column)),
                             sqlite3_column_bytes(stmt, column));
}

} // namespace

QString readableErrorText(sqlite3 *db, const QString &rawMessage)
{
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT padrao, texto FROM main.norda__mensagem_erro ORDER BY ordem", -1, &stmt,
                           nullptr) == SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            const QString pattern = columnText(stmt, 0);
            const qsizetype at = pattern.isEmpty() ? 0 : rawMessage.indexOf(pattern);
            if (at >= 0) {
                const QString text = fillIn(columnText(stmt, 1), rawMessage, at);
                sqlite3_finalize(stmt);
                return text;
            }
        }
    }
    sqlite3_finalize(stmt);
    return fillIn(QStringLiteral("Ocorreu um erro não previsto.\n"
                                 "Tente novamente; se o erro continuar, informe o suporte técnico com a mensagem abaixo:\n"
                                 "{mensagem}"),
                  rawMessage, 0);
}

} // namespace hostdb
