/*
 * Binds the raw message as a parameter, so quotes in it cannot alter the statement, and reads the
 * single row that dual yields.
 */
#include "errors/mensagemerro.h"

#include <db/query.h>

using namespace Qt::StringLiterals;

namespace errors {

QString MensagemErro::textoLegivel(const QString &rawMessage)
{
    db::Query query;
    query.setSql(u"select norda.pkg_erro.mensagem_erro(:1) mensagem from dual"_s);
    query.paramByName(u"1"_s).setAsString(rawMessage);
    query.open();
    return query.fieldByName(u"mensagem"_s).asString();
}

} // namespace errors
