#pragma once
#include "db/export.h"

namespace db {

// While a statement runs, the layer calls the hook on the statement's thread
// about every 50 ms (SQLite: between steps of its work; PostgreSQL: while it
// waits for the server), so that a window can repaint and hear the user ask
// to stop. Returning false stops the statement: it fails with ORA-01013
// "user requested cancel of current operation", and the connection stays
// usable. The hook must not run statements. nullptr: none.
using StatementProgressHook = bool (*)();
NORDADB_API void setStatementProgressHook(StatementProgressHook hook);

} // namespace db
