#pragma once
#include "db/error.h"

struct sqlite3;

namespace db {

// The Oracle-style error for a failed SQLite call on `db` (its current
// message and extended code). `statementKind` is the first word of the
// statement ("DELETE" tells a child-row violation from a parent-key one).
Error sqliteError(sqlite3 *db, int resultCode, const QString &statementKind = {});

// ORA-03114: the connection under a database component or query has gone.
Error notConnected();

} // namespace db
