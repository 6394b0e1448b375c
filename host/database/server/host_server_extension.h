#pragma once
#include "db/server.h"

namespace hostdb {

// The host database's side of every connection of the embedded backend:
// session formats, session-private tables, the host's packages and functions,
// and the NORDA_USER role check. Installed by a static initialiser of the
// database layer's library.
class HostServerExtension final : public db::ServerExtension {
public:
    void onConnect(db::Connection &connection) override;
    void checkRolePassword(db::Connection &connection, const QString &role, const QString &password) override;
};

} // namespace hostdb
