#pragma once
#include "db/server.h"

namespace hostdb {

// The host database's side of every connection: session formats,
// session-private tables, the host's packages and functions (registered on
// SQLite; on PostgreSQL they live in the server), and the NORDA_USER role check. Installed by a static initialiser of the
// database layer's library.
class HostServerExtension final : public db::ServerExtension {
public:
    void onConnect(db::Connection &connection) override;
    void checkRolePassword(db::Connection &connection, const QString &role, const QString &password) override;
    QStringList sessionObjects() const override;
    QStringList schemas() const override;
    QVariant convertBoundText(db::FieldType wanted, const QString &text) const override;
};

} // namespace hostdb
