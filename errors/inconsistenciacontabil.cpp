/*
 * Three fixed statements share one helper; grava fills the work table that a listing reads
 * afterwards, so zera has to wait until that reading is over, and apagaTabela repeats just the
 * second statement of zera's block.
 */
#include "errors/inconsistenciacontabil.h"

#include <db/query.h>

using namespace Qt::StringLiterals;

namespace errors {

namespace {
void executa(const QString &statement)
{
    db::Query query;
    query.setSql(statement);
    query.execSql();
}
} // namespace

void InconsistenciaContabil::grava()
{
    executa(u"BEGIN"_s
            u"  NORDA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;"_s
            u"END;"_s);
}

void InconsistenciaContabil::zera()
{
    executa(u"BEGIN"_s
            u"  NORDA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;"_s
            u"  DELETE NORDA_FIS.INCONSISTENCIA_CONTABILIZACAO;"_s
            u"END;"_s);
}

void InconsistenciaContabil::apagaTabela()
{
    executa(u"DELETE NORDA_FIS.INCONSISTENCIA_CONTABILIZACAO"_s);
}

} // namespace errors
