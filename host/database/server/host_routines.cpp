/*
 * Implements the host database's stored routines as SQL functions on a SQLite connection. Each
 * registered function carries a handle to the same session state, which is how the user, the
 * company and the recorded ids pass from one call to the next. The accounting pair depends on
 * that: gravaInconsistencia copies pending rows into the temp work table and remembers their ids,
 * and zeraInconsistencia later deletes those ids and empties the work table. The functions hand
 * SQLite failures back as the result of the SQL call, while a failed registration throws.
 */
#include "host_routines.h"

#include "db/error.h"
#include "error_texts.h"

#include <QString>
#include <cmath>
#include <sqlite3.h>

namespace hostdb {

namespace {

SessionState &stateOf(sqlite3_context *ctx)
{
    // The user data is a pointer to a heap-allocated shared_ptr, hence the two dereferences.
    return **static_cast<std::shared_ptr<SessionState> *>(sqlite3_user_data(ctx));
}

void fail(sqlite3_context *ctx, sqlite3 *db)
{
    // Reports the connection's latest error, so it must run before other SQLite work replaces the
    // message. SQLite copies the text.
    sqlite3_result_error(ctx, sqlite3_errmsg(db), -1);
}

void setEmpresa(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // NULL clears the company; getEmpresa then returns NULL and runForCompany applies no filter.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        stateOf(ctx).company.reset();
    else
        stateOf(ctx).company = sqlite3_value_double(argv[0]);
    sqlite3_result_null(ctx);
}

void getEmpresa(sqlite3_context *ctx, int, sqlite3_value **)
{
    const auto &company = stateOf(ctx).company;
    // The company is stored as a double; a whole value such as 101.0 is returned as the integer
    // 101, so that its text form has no decimals.
    if (!company)
        sqlite3_result_null(ctx);
    else if (*company == std::trunc(*company))
        sqlite3_result_int64(ctx, sqlite3_int64(*company));
    else
        sqlite3_result_double(ctx, *company);
}

void setNlsParameters(sqlite3_context *ctx, int, sqlite3_value **)
{
    stateOf(ctx).nlsParametersSet = true;
    sqlite3_result_null(ctx);
}

void permissaoEmpresa(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    sqlite3 *db = sqlite3_context_db_handle(ctx);
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db,
                           "SELECT 1 FROM main.norda__usuario u WHERE u.username = ?1"
                           " AND (u.todas_empresas = 1 OR EXISTS (SELECT 1 FROM main.norda__usuario_empresa ue"
                           " WHERE ue.username = u.username AND ue.codigo_empresa = ?2))",
                           -1, &stmt, nullptr) != SQLITE_OK) {
        fail(ctx, db);
        return;
    }
    // SQLITE_STATIC makes SQLite read these bytes in place, so the array has to live until the
    // statement is finalized.
    const QByteArray user = stateOf(ctx).user.toUtf8();
    sqlite3_bind_text(stmt, 1, user.constData(), int(user.size()), SQLITE_STATIC);
    sqlite3_bind_value(stmt, 2, argv[0]);
    // One step decides: a row means permitted, no row means not permitted, which is also the
    // answer for an unknown user, and another code is an error.
    const int rc = sqlite3_step(stmt);
    sqlite3_finalize(stmt);
    if (rc == SQLITE_ROW)
        sqlite3_result_int(ctx, 1);
    else if (rc == SQLITE_DONE)
        sqlite3_result_int(ctx, 0);
    else
        fail(ctx, db);
}

void mensagemErro(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const QString raw = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(argv[0])),
                                          sqlite3_value_bytes(argv[0]));
    const QByteArray text = readableErrorText(sqlite3_context_db_handle(ctx), raw).toUtf8();
    // SQLITE_TRANSIENT makes SQLite take a copy, because the byte array is gone once the function
    // returns.
    sqlite3_result_text(ctx, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}

// Runs a statement with the session's current company as ?1 (NULL for all).
bool runForCompany(sqlite3 *db, const char *sql, const SessionState &state,
                   std::vector<qint64> *collectedIds = nullptr)
{
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK)
        return false;
    // With no company, or one that is zero or negative, the parameter stays unbound, which SQLite
    // treats as NULL, so "?1 IS NULL" lets all rows through. With company 2 only its rows match.
    // For a statement without ?1 the bind is refused, and that result is ignored on purpose of the
    // shared helper.
    if (state.company && *state.company > 0)
        sqlite3_bind_double(stmt, 1, *state.company);
    int rc;
    // DELETE and INSERT finish on the first step; a SELECT loops through its rows and hands over
    // column 0 as the id.
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
        if (collectedIds)
            collectedIds->push_back(sqlite3_column_int64(stmt, 0));
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE;
}

void gravaInconsistencia(sqlite3_context *ctx, int, sqlite3_value **)
{
    sqlite3 *db = sqlite3_context_db_handle(ctx);
    SessionState &state = stateOf(ctx);
    std::vector<qint64> ids;
    // The work table is emptied first, so a repeated call does not list rows twice. The last
    // SELECT uses the same condition as the INSERT, so the ids it collects belong to the rows just
    // copied.
    if (!runForCompany(db, "DELETE FROM temp.norda_fis__inconsistencia_contabilizacao", state)
        || !runForCompany(db,
                          "INSERT INTO temp.norda_fis__inconsistencia_contabilizacao"
                          " (codigo_empresa, data, chave, especie, documento, descricao_erro)"
                          " SELECT codigo_empresa, data, chave, especie, documento, descricao_erro"
                          "   FROM main.norda_fis__inconsistencia_pendente"
                          "  WHERE ?1 IS NULL OR codigo_empresa = ?1 ORDER BY id",
                          state)
        || !runForCompany(db,
                          "SELECT id FROM main.norda_fis__inconsistencia_pendente"
                          " WHERE ?1 IS NULL OR codigo_empresa = ?1 ORDER BY id",
                          state, &ids)) {
        fail(ctx, db);
        return;
    }
    // Replaces the earlier list only after all three statements have succeeded.
    state.recordedInconsistencies = std::move(ids);
    sqlite3_result_null(ctx);
}

void zeraInconsistencia(sqlite3_context *ctx, int, sqlite3_value **)
{
    sqlite3 *db = sqlite3_context_db_handle(ctx);
    SessionState &state = stateOf(ctx);
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, "DELETE FROM main.norda_fis__inconsistencia_pendente WHERE id = ?1", -1, &stmt,
                           nullptr) != SQLITE_OK) {
        fail(ctx, db);
        return;
    }
    // Deleting by id and not by company keeps pending rows that arrived after the recording.
    // Without a recording the list is empty and only the work table is cleared.
    for (const qint64 id : state.recordedInconsistencies) {
        sqlite3_bind_int64(stmt, 1, id);
        const int rc = sqlite3_step(stmt);
        // The statement must be reset before the next id can be bound; rc keeps the result of the
        // step for the check.
        sqlite3_reset(stmt);
        if (rc != SQLITE_DONE) {
            sqlite3_finalize(stmt);
            fail(ctx, db);
            return;
        }
    }
    sqlite3_finalize(stmt);
    // Reached only when all the deletes succeeded. After a failure the ids remain, and deleting
    // one again that is already gone does no harm.
    state.recordedInconsistencies.clear();
    if (!runForCompany(db, "DELETE FROM temp.norda_fis__inconsistencia_contabilizacao", state)) {
        fail(ctx, db);
        return;
    }
    sqlite3_result_null(ctx);
}

// SQLite calls this once per registered function when it drops the function or closes the
// connection. It frees that function's handle; the state itself lasts until its last owner is
// gone.
void releaseState(void *p)
{
    delete static_cast<std::shared_ptr<SessionState> *>(p);
}

} // namespace

void registerHostRoutines(sqlite3 *db, const std::shared_ptr<SessionState> &state)
{
    struct Routine {
        const char *name;
        int arguments;
        void (*function)(sqlite3_context *, int, sqlite3_value **);
    };
    // SQLite rejects calls whose argument count differs from the one given here, so the functions
    // can read argv[0] without checking the count.
    static const Routine routines[] = {
        {"norda__pkg_norda__set_empresa", 1, setEmpresa},
        {"norda__pkg_norda__get_empresa", 0, getEmpresa},
        {"norda__set_nls_parameters", 0, setNlsParameters},
        {"norda__permissao_empresa", 1, permissaoEmpresa},
        {"norda__pkg_erro__mensagem_erro", 1, mensagemErro},
        {"norda_fis__pkg_inconsistencia_contabil__grava_inconsistencia", 0, gravaInconsistencia},
        {"norda_fis__pkg_inconsistencia_contabil__zera_inconsistencia", 0, zeraInconsistencia},
    };
    // Each registration gets a new handle. SQLite also runs releaseState when the registration
    // fails, so the handle must not be deleted here before the throw.
    for (const Routine &r : routines) {
        // Not deterministic: they read session state or tables.
        if (sqlite3_create_function_v2(db, r.name, r.arguments, SQLITE_UTF8,
                                       new std::shared_ptr<SessionState>(state), r.function, nullptr, nullptr,
                                       releaseState) != SQLITE_OK)
            throw db::Error(QString::fromUtf8(sqlite3_errmsg(db)));
    }
}

} // namespace hostdb
