#include "db/session.h"
#include "connection_impl.h"
#include "db/error.h"
#include "db/server.h"
#include "postgres_backend.h"
#include "sqlite_backend.h"
#include <QFileInfo>
#include <algorithm>
#include <libpq-fe.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace db {

struct Session::Impl {
    std::vector<std::unique_ptr<Connection>> connections;
};

namespace {

// A libpq keyword string: "key=value" pairs whose keys libpq knows. A file
// name may hold '=' ("base=2024/norda.db"); it never parses as one.
bool isLibpqKeywordString(const QString &text)
{
    if (!text.contains(u'='))
        return false;
    char *error = nullptr;
    PQconninfoOption *options = PQconninfoParse(text.toUtf8().constData(), &error);
    PQfreemem(error);
    if (!options)
        return false;
    PQconninfoFree(options);
    return true;
}

} // namespace

QString driverForConnectString(const QString &connectString)
{
    // An existing file is always a file, whatever its name looks like.
    if (QFileInfo(connectString).isFile())
        return u"sqlite"_s;
    const QString text = connectString.trimmed();
    const bool server = text.startsWith(u"postgresql://"_s, Qt::CaseInsensitive)
                        || text.startsWith(u"postgres://"_s, Qt::CaseInsensitive) || isLibpqKeywordString(text);
    return server ? u"postgresql"_s : u"sqlite"_s;
}

Session &Session::defaultSession()
{
    static Session session;
    return session;
}

Session::Session() : d(std::make_unique<Impl>()) {}

Session::~Session()
{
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
        impl->backend = std::make_unique<SqliteBackend>(connectString, &impl->user, mode == OpenMode::Create);
    } else if (driver.compare(u"postgresql"_s, Qt::CaseInsensitive) == 0) {
        auto backend = std::make_unique<PostgresBackend>(connectString, user);
        impl->user = backend->sessionUser().toUpper();
        impl->backend = std::move(backend);
    } else {
        throw Error(u"Unsupported database driver \"%1\" (supported: sqlite, postgresql)"_s.arg(driver));
    }
    std::unique_ptr<Connection> connection(new Connection(std::move(impl)));
    if (ServerExtension *server = serverExtension())
        server->onConnect(*connection);   // a failure here closes the new connection
    d->connections.push_back(std::move(connection));
    return d->connections.back().get();
}

void Session::closeConnection(Connection *handle)
{
    auto it = std::find_if(d->connections.begin(), d->connections.end(),
                           [handle](const auto &c) { return c.get() == handle; });
    if (it == d->connections.end())
        return;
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
