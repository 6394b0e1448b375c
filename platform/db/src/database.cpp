#include "db/database.h"
#include "connection_impl.h"
#include "db/error.h"
#include "db/query.h"
#include "db/session.h"
#include "sqlite_errors.h"
#include <QMutex>
#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace db {

namespace {

// Every live component, for alias lookup.
std::vector<Database *> &registry()
{
    static std::vector<Database *> all;
    return all;
}

} // namespace

struct Database::Impl {
    QString alias;
    Session *session = &Session::defaultSession();
    QStringList params;
    Connection *handle = nullptr;
    bool adopted = false;
    bool lost = false;   // the handle was closed under us: ORA-03114 until close()
    std::vector<Query *> queries;
};

Database::Database(const QString &aliasName, QObject *parent) : QObject(parent), d(std::make_unique<Impl>())
{
    d->alias = aliasName;
    registry().push_back(this);
}

Database::~Database()
{
    close();
    std::erase(registry(), this);
}

Database *Database::findByAlias(const QString &aliasName)
{
    for (Database *db : registry())
        if (db->d->alias.compare(aliasName, Qt::CaseInsensitive) == 0)
            return db;
    return nullptr;
}

QString Database::aliasName() const { return d->alias; }
Session &Database::session() const { return *d->session; }
QStringList Database::params() const { return d->params; }

void Database::setParams(const QStringList &lines)
{
    if (d->handle || d->lost)
        throw Error(u"Cannot perform this operation on an open database"_s);
    d->params = lines;
}

QString Database::param(const QString &name) const
{
    for (const QString &line : d->params) {
        const qsizetype eq = line.indexOf(u'=');
        const QString key = eq < 0 ? line : line.left(eq);
        if (key.trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return eq < 0 ? QString() : line.mid(eq + 1);
    }
    return {};
}

void Database::adoptHandle(Connection *handle)
{
    if (!handle || !d->session->owns(handle))
        throw Error(u"Database handle owned by a different session"_s);
    if (handle == d->handle && d->adopted)
        return;
    close();
    d->handle = handle;
    d->adopted = true;
    handle->impl().addListener(this, [this] {
        closeDataSets();
        d->handle = nullptr;
        d->lost = true;
    });
}

void Database::detachHandle()
{
    if (!d->adopted) {
        close();
        return;
    }
    closeDataSets();
    if (d->handle)
        d->handle->impl().removeListener(this);
    d->handle = nullptr;
    d->adopted = false;
    d->lost = false;
}

void Database::open()
{
    if (connected())
        return;
    const QString server = param(u"SERVER NAME"_s);
    if (server.trimmed().isEmpty())
        throw Error(u"ORA-12162: TNS:net service name is incorrectly specified (no \"SERVER NAME\" for %1)"_s.arg(d->alias),
                    12162);
    // "DRIVER NAME" picks the backend: "postgresql" (SERVER NAME is then a
    // libpq connection string or URI); SQLite, the embedded default, without it.
    QString driver = param(u"DRIVER NAME"_s).trimmed();
    if (driver.isEmpty())
        driver = u"sqlite"_s;
    Connection *handle = d->session->openConnection(driver, server, param(u"USER NAME"_s));
    d->handle = handle;
    d->adopted = false;
    handle->impl().addListener(this, [this] {
        closeDataSets();
        d->handle = nullptr;
        d->lost = true;
    });
    if (!afterConnect)
        return;
    try {
        afterConnect(*this);
    } catch (...) {
        close();
        throw;
    }
}

void Database::close()
{
    closeDataSets();
    Connection *handle = std::exchange(d->handle, nullptr);
    const bool adopted = std::exchange(d->adopted, false);
    d->lost = false;
    if (!handle)
        return;
    handle->impl().removeListener(this);
    if (!adopted)   // an adopted handle belongs to whoever opened it
        d->session->closeConnection(handle);
}

void Database::closeDataSets()
{
    const auto queries = d->queries;
    for (Query *q : queries)
        q->close();
}

bool Database::connected() const { return d->handle || d->lost; }
bool Database::adopted() const { return d->adopted; }

Connection *Database::handle() const
{
    if (d->lost)
        throw notConnected();
    return d->handle;
}

void Database::registerQuery(Query *q)
{
    if (std::find(d->queries.begin(), d->queries.end(), q) == d->queries.end())
        d->queries.push_back(q);
}

void Database::unregisterQuery(Query *q) { std::erase(d->queries, q); }

} // namespace db
