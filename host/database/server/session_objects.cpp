/*
 * Creates a connection's TEMP tables by running one SQL script. Rows put into norda__clausula_in
 * may pass through its trigger: both value columns have numeric affinity, so "10" is stored as a
 * number at once, while "1,5" stays text and the trigger rewrites it as 1.5. The rewrite is an
 * UPDATE, so the insert trigger does not fire again.
 */
#include "session_objects.h"

#include "db/error.h"

#include <QString>
#include <sqlite3.h>

namespace hostdb {

namespace {

// Values arrive as text formatted by the client (Oracle converts them with the
// session's NLS settings); the trigger does that conversion here.
constexpr const char *kSessionObjectsSql = R"sql(
CREATE TEMP TABLE norda__clausula_in (
    chave     INTEGER NOT NULL,
    numero    NUMBER,
    data      DATE,
    caracter  VARCHAR2(4000)
);
CREATE INDEX temp.norda__clausula_in_chave ON norda__clausula_in (chave, caracter);
CREATE TEMP TRIGGER norda__clausula_in_formato AFTER INSERT ON norda__clausula_in
WHEN typeof(NEW.numero) = 'text' OR typeof(NEW.data) = 'text'
BEGIN
    UPDATE norda__clausula_in
       SET numero = norda__nls_numero(numero), data = norda__nls_data(data)
     WHERE rowid = NEW.rowid;
END;

CREATE TEMP TABLE norda__norda_session (
    name     VARCHAR2(100) NOT NULL,
    c_value  VARCHAR2(4000),
    n_value  NUMBER,
    d_value  DATE
);

CREATE TEMP TABLE norda_fis__inconsistencia_contabilizacao (
    codigo_empresa  INTEGER,
    data            DATE,
    chave           INTEGER,
    especie         VARCHAR2(40),
    documento       VARCHAR2(40),
    descricao_erro  CLOB
);
)sql";

} // namespace

QStringList sessionObjectNames()
{
    // norda.clausula_in here is norda__clausula_in in the script; keep the two lists in step.
    return {QStringLiteral("norda.clausula_in"), QStringLiteral("norda.norda_session"),
            QStringLiteral("norda_fis.inconsistencia_contabilizacao")};
}

void createSessionObjects(sqlite3 *db)
{
    char *message = nullptr;
    if (sqlite3_exec(db, kSessionObjectsSql, nullptr, nullptr, &message) != SQLITE_OK) {
        // Copied before the free below, since the message is memory that SQLite allocated.
        const QString text = QString::fromUtf8(message ? message : sqlite3_errmsg(db));
        sqlite3_free(message);
        throw db::Error(text);
    }
}

} // namespace hostdb
