#pragma once
#include "oracle_translator.h"

namespace db {

class Connection;

// SET ROLE: checked by the server extension; the password goes nowhere else.
void enableRole(Connection &connection, const sql::RoleRequest &request);

} // namespace db
