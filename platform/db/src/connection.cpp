#include "connection_impl.h"
#include "db/error.h"
#include "oracle_translator.h"
#include "postgres_backend.h"
#include "sqlite_backend.h"
#include "sqlite_errors.h"
#include "statement_runner.h"
#include "translation_cache.h"

using namespace Qt::StringLiterals;

namespace db {

Backend &Connection::Impl::live()
{
    if (!backend || !backend->isOpen())
        throw notConnected();
    return *backend;
}

void Connection::Impl::close()
{
    auto pending = std::move(listeners);
    for (auto &l : pending)
        l.closed();
    if (backend)
        backend->close();
}

void Connection::Impl::addListener(const void *owner, std::function<void()> closed)
{
    removeListener(owner);
    listeners.push_back({owner, std::move(closed)});
}

void Connection::Impl::removeListener(const void *owner)
{
    std::erase_if(listeners, [owner](const Listener &l) { return l.owner == owner; });
}

Connection::Connection(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}

Connection::~Connection()
{
    d->close();
}

Session &Connection::session() const { return *d->session; }
QString Connection::user() const { return d->user; }
QString Connection::lastError() const { return d->lastError; }
QString Connection::driver() const { return d->backend ? d->backend->driver() : QString(); }

sqlite3 *Connection::sqliteHandle() const
{
    const auto *sqlite = dynamic_cast<const SqliteBackend *>(d->backend.get());
    return sqlite ? sqlite->handle() : nullptr;
}

pg_conn *Connection::postgresHandle() const
{
    const auto *postgres = dynamic_cast<const PostgresBackend *>(d->backend.get());
    return postgres ? postgres->handle() : nullptr;
}

void Connection::interrupt()
{
    if (d->backend && d->backend->isOpen())
        d->backend->interrupt();
}

void Connection::execute(const QString &sql)
{
    try {
        if (const auto role = sql::parseSetRole(sql)) {
            enableRole(*this, *role);
        } else {
            Backend &backend = d->live();
            backend.run(*sql::cachedTranslation(sql, backend.dialect()), nullptr);
        }
        d->lastError.clear();
    } catch (const Error &e) {
        d->lastError = e.message();
        throw;
    }
}

} // namespace db
