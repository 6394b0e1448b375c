#include "db/session.h"
#include "connection_impl.h"
#include "db/error.h"
#include "db/server.h"
#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace db {

struct Session::Impl {
    std::vector<std::unique_ptr<Connection>> connections;
};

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
    if (driver.compare(u"sqlite"_s, Qt::CaseInsensitive) != 0)
        throw Error(u"Unsupported database driver \"%1\" (supported: sqlite)"_s.arg(driver));
    auto impl = std::make_unique<Connection::Impl>();
    impl->session = this;
    impl->open(connectString, user, mode == OpenMode::Create);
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
