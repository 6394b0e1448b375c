/*
 * Chooses a driver for a connect string and owns the connections opened through a session.
 * openConnection builds the backend, wraps it in a Connection, lets the server extension act on it
 * and only then stores it. Callers get raw pointers that stay valid until closeConnection or the
 * end of the session.
 */
#include "db/session.h"
#include "connect_string.h"
#include "connection_impl.h"
#include "db/error.h"
#include "db/server.h"
#include "postgres_backend.h"
#include "sqlite_backend.h"
#include <QFileInfo>
#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace db {

struct Session::Impl {
    std::vector<std::unique_ptr<Connection>> connections;
};

QString driverForConnectString(const QString &connectString)
{
    // An existing file is always a file, whatever its name looks like.
    if (QFileInfo(connectString).isFile())
        return u"sqlite"_s;
    const QString text = connectString.trimmed();
    const bool server = text.startsWith(u"postgresql://"_s, Qt::CaseInsensitive)
                        || text.startsWith(u"postgres://"_s, Qt::CaseInsensitive) || isLibpqKeywordString(text);
    if (server)
        return u"postgresql"_s;
    // A misspelt connection string must not become a new database file
    // named after it (password and all).
    if (const QString why = malformedKeywordString(text); !why.isEmpty())
        throw Error(u"ORA-12154: TNS:could not resolve the connect identifier specified "
                    u"(not a valid connection string: %1)"_s.arg(why),
                    12154);
    return u"sqlite"_s;
}

Session &Session::defaultSession()
{
    // Built on the first call and destroyed at program exit, which closes the connections still
    // open.
    static Session session;
    return session;
}

Session::Session() : d(std::make_unique<Impl>()) {}

Session::~Session()
{
    // Each pass removes the last entry, so the newest connection closes first and the loop ends.
    while (!d->connections.empty())
        closeConnection(d->connections.back().get());
}

Connection *Session::openConnection(const QString &driver, const QString &connectString, const QString &user,
                                    OpenMode mode)
{
    auto impl = std::make_unique<Connection::Impl>();
    impl->session = this;
    if (driver.compare(u"sqlite"_s, Qt::CaseInsensitive) == 0) {
        impl->user = user.toUpper();
        // The backend keeps the address of this name, so it is set first and lives in the
        // heap-allocated Impl, whose address does not change when the pointer moves into the
        // Connection.
        impl->backend = std::make_unique<SqliteBackend>(connectString, &impl->user, mode == OpenMode::Create);
    } else if (driver.compare(u"postgresql"_s, Qt::CaseInsensitive) == 0) {
        auto backend = std::make_unique<PostgresBackend>(connectString, user);
        // The name comes from the backend's session, not from the argument.
        impl->user = backend->sessionUser().toUpper();
        impl->backend = std::move(backend);
    } else {
        throw Error(u"Unsupported database driver \"%1\" (supported: sqlite, postgresql)"_s.arg(driver));
    }
    std::unique_ptr<Connection> connection(new Connection(std::move(impl)));
    // The connection is not in the list yet, so owns() answers false for it during onConnect.
    if (ServerExtension *server = serverExtension())
        server->onConnect(*connection);   // a failure here closes the new connection
    d->connections.push_back(std::move(connection));
    return d->connections.back().get();
}

void Session::closeConnection(Connection *handle)
{
    // Only addresses are compared, so a null or already closed handle is never dereferenced and is
    // simply ignored.
    auto it = std::find_if(d->connections.begin(), d->connections.end(),
                           [handle](const auto &c) { return c.get() == handle; });
    if (it == d->connections.end())
        return;
    // The entry leaves the list before the connection is destroyed, so code run by the destructor
    // finds a consistent list without it.
    std::unique_ptr<Connection> closing = std::move(*it);
    d->connections.erase(it);
    closing.reset();
}

bool Session::owns(const Connection *handle) const
{
    return handle && std::any_of(d->connections.begin(), d->connections.end(),
                                 [handle](const auto &c) { return c.get() == handle; });
}

} // namespace db
