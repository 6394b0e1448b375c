#include "host_server_extension.h"

#include "db/connection.h"
#include "db/error.h"
#include "host_routines.h"
#include "role_password.h"
#include "session_formats.h"
#include "session_objects.h"

#include <libpq-fe.h>
#include <sqlite3.h>

namespace hostdb {

namespace {

constexpr int kOraMissingPassword = 1979;
constexpr int kOraRoleNotFound = 1919;
constexpr int kOraRoleNotGranted = 1924;

// The report reads large parts of big files. (No temp_store here: changing it
// drops the TEMP objects the layer made already.) No memory map: it saves
// about a tenth of the report's query time, but turns any I/O error on the
// file (a truncated or damaged file, a lost network share) into SIGBUS, which
// kills the host's whole process instead of raising an error.
constexpr const char *kConnectionTuning = "PRAGMA cache_size = -65536;";

} // namespace

void HostServerExtension::onConnect(db::Connection &connection)
{
    if (connection.postgresHandle())
        return;   // the server keeps the routines, and the session lists in the session's settings
    sqlite3 *db = connection.sqliteHandle();
    sqlite3_exec(db, kConnectionTuning, nullptr, nullptr, nullptr);   // tuning only; failure is harmless
    auto state = std::make_shared<SessionState>();
    state->user = connection.user().toUpper();
    registerSessionFormats(db);
    registerHostRoutines(db, state);
    createSessionObjects(db);
}

void HostServerExtension::checkRolePassword(db::Connection &connection, const QString &role,
                                            const QString &password)
{
    const QString name = role.trimmed().toUpper();
    if (name != u"NORDA_USER")
        throw db::Error(QStringLiteral("ORA-01919: role '%1' does not exist").arg(name), kOraRoleNotFound);
    if (!sameSecret(password, configuredRolePassword()))
        throw db::Error(QStringLiteral("ORA-01979: missing or invalid password for role 'NORDA_USER'"),
                        kOraMissingPassword);
    // On the server the login must hold the role; the password itself never
    // travels there (it would show in the server's activity view and logs).
    if (PGconn *server = connection.postgresHandle()) {
        PGresult *r = PQexec(server, "SELECT pg_has_role(session_user, 'norda_user', 'MEMBER')");
        const bool granted = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1
                             && PQgetvalue(r, 0, 0)[0] == 't';
        PQclear(r);
        if (!granted)
            throw db::Error(QStringLiteral("ORA-01924: role 'NORDA_USER' not granted or does not exist"),
                            kOraRoleNotGranted);
    }
}

QStringList HostServerExtension::sessionObjects() const
{
    return sessionObjectNames();
}

QStringList HostServerExtension::schemas() const
{
    return {QStringLiteral("norda"), QStringLiteral("norda_fin"), QStringLiteral("norda_ven"),
            QStringLiteral("norda_fis"), QStringLiteral("norda_rh")};
}

QVariant HostServerExtension::convertBoundText(db::FieldType wanted, const QString &text) const
{
    QString error;
    QVariant value = wanted == db::FieldType::DateTime ? dateFromSessionText(text, &error)
                                                       : numberFromSessionText(text, &error);
    if (!error.isEmpty())
        throw db::Error(error, error.mid(4, 5).toInt());
    return value;
}

namespace {

// Installs the extension when the database layer's library loads.
struct Installer {
    Installer()
    {
        static HostServerExtension extension;
        db::setServerExtension(&extension);
    }
} installer;

} // namespace

} // namespace hostdb
