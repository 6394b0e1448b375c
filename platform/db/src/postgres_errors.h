#pragma once
#include "db/error.h"

struct pg_result;

namespace db {

// The Oracle-style error for a failed PostgreSQL result: a text that a host
// routine raised as "ORA-nnnnn: ..." as it stands, otherwise the Oracle code
// and text of the SQLSTATE (ORA-00600 with the server's text for the rest).
Error postgresError(const pg_result *result);

// The Oracle-style error for a connection that could not be made.
Error postgresConnectError(const QString &serverMessage);

// ORA-03113: the server went away under a statement.
Error connectionLost(const QString &serverMessage);

} // namespace db
