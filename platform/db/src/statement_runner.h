#pragma once
#include "connection_impl.h"
#include "db/query.h"
#include "oracle_translator.h"
#include <vector>

struct sqlite3_stmt;

namespace db {

// Binds every ":name" of the statement to the parameter of that name (matched
// without regard to case, one value for every occurrence); names without a
// parameter, and unbound parameters, get NULL. Text '' binds as NULL.
void bindParameters(sqlite3_stmt *statement, const std::vector<Param> *params);

// Runs a translated statement or block to its end, discarding rows; a block
// runs inside one savepoint (all or nothing). Returns the rows changed.
int runToCompletion(Connection::Impl &connection, const sql::Translation &translation,
                    const std::vector<Param> *params);

// SET ROLE: checked by the server extension; the password goes nowhere else.
void enableRole(Connection &connection, const sql::RoleRequest &request);

} // namespace db
