/*
 * Checks that the connection is live, then hands the SET ROLE request to the server extension;
 * with no extension, any role is refused as nonexistent.
 */
#include "statement_runner.h"
#include "connection_impl.h"
#include "db/error.h"
#include "db/server.h"

using namespace Qt::StringLiterals;

namespace db {

void enableRole(Connection &connection, const sql::RoleRequest &request)
{
    connection.impl().live();   // ORA-03114 when closed
    ServerExtension *server = serverExtension();
    if (!server)
        throw Error(u"ORA-01919: role '%1' does not exist"_s.arg(request.role), 1919);
    server->checkRolePassword(connection, request.role, request.password);
}

} // namespace db
