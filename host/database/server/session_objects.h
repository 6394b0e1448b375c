#pragma once

#include <QStringList>

struct sqlite3;
struct pg_conn;

namespace hostdb {

// Creates the session-private objects on a new connection: the key-list
// scratch table norda.clausula_in, the session-parameter table
// norda.norda_session and the accounting work table
// norda_fis.inconsistencia_contabilizacao, as TEMP tables, so two connections
// to one file never see each other's rows. Needs the session formats
// registered first (the key list converts value texts with them).
void createSessionObjects(sqlite3 *db);
// The same as temporary tables of a PostgreSQL session (pg_temp.norda__clausula_in ...).
void createSessionObjects(pg_conn *server);

// Their Oracle names.
QStringList sessionObjectNames();

} // namespace hostdb
