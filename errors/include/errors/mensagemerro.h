#pragma once
#include <QString>

namespace errors {

// The readable text that the database keeps for a raw error message.
class MensagemErro {
public:
    // Runs "select norda.pkg_erro.mensagem_erro(:1) mensagem from dual" on
    // "Data_Base"; throws db::Error when the lookup fails.
    static QString textoLegivel(const QString &rawMessage);
};

} // namespace errors
