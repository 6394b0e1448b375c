#pragma once

#include <QStringList>

struct sqlite3;

namespace hostdb {

// Creates the session-private objects on a new connection: the key-list
// scratch table norda.clausula_in, the session-parameter table
// norda.norda_session and the accounting work table
// norda_fis.inconsistencia_contabilizacao, as TEMP tables, so two connections
// to one file never see each other's rows. Needs the session formats
// registered first (the key list converts value texts with them).
void createSessionObjects(sqlite3 *db);

// Their Oracle names. On PostgreSQL they are session lists that the host
// scripts define (postgres/routines.sql): views over session settings, which
// a hot standby and a read-only login keep too; nothing to make per connection.
QStringList sessionObjectNames();

} // namespace hostdb
