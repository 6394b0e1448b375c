#pragma once
#include "db/export.h"
#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>

namespace db {

class Connection;
class Query;
class Session;

// The connection component: known to queries by its alias (compared without
// regard to case). It either adopts a handle that someone else opened (and
// never closes it), or connects by itself from its parameter list and then
// runs afterConnect.
class NORDADB_API Database : public QObject {
    Q_OBJECT
public:
    explicit Database(const QString &aliasName, QObject *parent = nullptr);
    ~Database() override;   // closes its own connection, detaches an adopted one

    static Database *findByAlias(const QString &aliasName);

    QString aliasName() const;
    Session &session() const;

    // "NAME=value" lines. Changing them while a handle is held throws
    // "Cannot perform this operation on an open database".
    QStringList params() const;
    void setParams(const QStringList &lines);
    QString param(const QString &name) const;   // name without regard to case

    // Throws "Database handle owned by a different session".
    void adoptHandle(Connection *handle);
    void detachHandle();

    // Connects by itself: "DRIVER NAME" the backend ("sqlite" when absent, or
    // "postgresql"), "SERVER NAME" the database file or the libpq connection
    // string, "USER NAME" the user; then afterConnect runs (a failure there closes the connection again
    // and propagates).
    void open();
    void close();           // closes the data sets first
    void closeDataSets();
    bool connected() const;
    bool adopted() const;
    Connection *handle() const;

    std::function<void(Database &)> afterConnect;

private:
    friend class Query;
    void registerQuery(Query *q);
    void unregisterQuery(Query *q);
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace db
