#pragma once
#include <QString>

struct sqlite3;

namespace hostdb {

// The readable text for a raw error message (NORDA.PKG_ERRO.MENSAGEM_ERRO):
// the texto of the first row of norda.mensagem_erro, by ordem, whose padrao
// occurs in the message (an empty padrao matches every message).
// "{mensagem}" in the text stands for the raw message, "{detalhe}" for the
// rest of the matched line after its "CODE: " prefix. Without the table the
// default text with the raw message is returned.
QString readableErrorText(sqlite3 *db, const QString &rawMessage);

} // namespace hostdb
