// The connection component: aliases, adopted handles, connecting by itself.
#include "db/database.h"
#include "db/error.h"
#include "db/query.h"
#include "db/session.h"
#include "scratch_database.h"
#include <QFileInfo>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Checks how a db::Database alias gets, shares and loses its connection. Each test works on the
// fixture's scratch SQLite file. A component either adopts a handle that a session opened, or
// connects by itself from its parameters when opened or when a query first needs it. Queries that
// name no database go to the alias Data_Base, so most tests register that name before running SQL.
// Failures are compared by message text through errorOf.
class DatabaseRules : public ScratchDatabase {
protected:
    db::Session &session = db::Session::defaultSession();

    QStringList ownParams() const { return {u"SERVER NAME="_s + file(), u"USER NAME=owner"_s}; }

    // Catches only db::Error, so any other exception still fails the test. The marker text makes a
    // missing error show up as a plain mismatch in the comparison.
    static QString errorOf(const std::function<void()> &action)
    {
        try {
            action();
        } catch (const db::Error &e) {
            return e.message();
        }
        return u"<no error>"_s;
    }

    // Sets no database name, so a component with the alias Data_Base must exist. Opening the query
    // connects that component if it is still closed.
    static QString single(const QString &sql)
    {
        db::Query q;
        q.setSql(sql);
        q.open();
        return q.field(0).asString();
    }
};

TEST_F(DatabaseRules, AliasIsFoundWithoutRegardToCase)
{
    db::Database database(u"Data_Base"_s);
    EXPECT_EQ(db::Database::findByAlias(u"data_base"_s), &database);
    EXPECT_EQ(db::Database::findByAlias(u"DATA_BASE"_s), &database);
    EXPECT_EQ(db::Database::findByAlias(u"other"_s), nullptr);
}

TEST_F(DatabaseRules, AdoptedHandleIsNeverClosedAndRefusesParameterChanges)
{
    // Opened through the session, not the component, so the test has to close it itself at the
    // end.
    db::Connection *host = session.openConnection(u"sqlite"_s, file(), u"host_user"_s);
    {
        db::Database database(u"Data_Base"_s);
        int afterConnectRuns = 0;
        database.afterConnect = [&](db::Database &) { ++afterConnectRuns; };
        database.adoptHandle(host);
        EXPECT_TRUE(database.connected());
        EXPECT_TRUE(database.adopted());
        EXPECT_EQ(single(u"select user from dual"_s), u"HOST_USER"_s);   // runs in the host's session
        EXPECT_EQ(errorOf([&] { database.setParams({u"LANGUAGE=1"_s}); }),
                  u"Cannot perform this operation on an open database"_s);

        db::Query open;
        open.setSql(u"select 1 x from dual"_s);
        open.open();
        // Detaching ends the adoption without closing the handle, which is why the same host can
        // be adopted again below.
        database.detachHandle();
        EXPECT_FALSE(open.active());   // data sets close with the handle
        EXPECT_FALSE(database.connected());
        database.setParams({u"LANGUAGE=3"_s});
        EXPECT_EQ(database.param(u"language"_s), u"3"_s);
        // Adopted a second time so that the destructor runs while the handle is held. The counter
        // then covers two adoptions and must still be 0.
        database.adoptHandle(host);
        EXPECT_EQ(afterConnectRuns, 0);
    }   // destroyed while adopted
    ASSERT_TRUE(session.owns(host));
    // Ownership only shows that the session still lists the handle; running a statement shows that
    // it still works.
    EXPECT_NO_THROW(host->execute(u"create table still_open (x integer)"_s));
    session.closeConnection(host);
}

TEST_F(DatabaseRules, HandleOfAnotherSessionIsRefused)
{
    db::Session other;
    db::Connection *foreign = other.openConnection(u"sqlite"_s, file(), u"x"_s);
    db::Database database(u"Data_Base"_s);
    EXPECT_EQ(errorOf([&] { database.adoptHandle(foreign); }), u"Database handle owned by a different session"_s);
    EXPECT_FALSE(database.connected());
}

TEST_F(DatabaseRules, QueryConnectsItsDatabaseWhichThenRunsAfterConnect)
{
    db::Database database(u"Data_Base"_s);
    database.setParams(ownParams());
    QStringList seen;
    database.afterConnect = [&](db::Database &sender) {
        db::Query q;   // statements of the handler run on the connection being opened
        q.setDatabaseName(u"data_base"_s);
        q.setSql(u"select user u from dual"_s);
        q.open();
        seen << sender.aliasName() + u':' + q.field(0).asString();
    };
    EXPECT_EQ(single(u"select 'x' from dual"_s), u"x"_s);
    EXPECT_TRUE(database.connected());
    EXPECT_FALSE(database.adopted());
    // The connection is already open, so the handler must not run again; a second run would add
    // another entry to seen.
    single(u"select 'again' from dual"_s);
    EXPECT_EQ(seen, QStringList{u"Data_Base:OWNER"_s});   // once per connection
    database.close();
    EXPECT_FALSE(database.connected());
}

TEST_F(DatabaseRules, FailingAfterConnectLeavesItClosed)
{
    db::Database database(u"Data_Base"_s);
    database.setParams(ownParams());
    // The handler's error has to pass unchanged through the query that caused the connect.
    database.afterConnect = [](db::Database &) { throw db::Error(u"ORA-01979: missing or invalid password for role 'R'"_s, 1979); };
    EXPECT_EQ(errorOf([] { single(u"select 1 from dual"_s); }), u"ORA-01979: missing or invalid password for role 'R'"_s);
    EXPECT_FALSE(database.connected());
}

TEST_F(DatabaseRules, MissingDatabaseFileIsAnErrorAndIsNotCreated)
{
    const QString missing = file() + u".missing"_s;
    db::Database database(u"Data_Base"_s);
    database.setParams({u"SERVER NAME="_s + missing, u"USER NAME=x"_s});
    const QString error = errorOf([&] { database.open(); });
    EXPECT_TRUE(error.contains(missing) && error.contains(u"does not exist"_s)) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(missing));
    EXPECT_TRUE(errorOf([] { db::Database none(u"Data_Base"_s); none.open(); }).contains(u"SERVER NAME"_s));
}

TEST_F(DatabaseRules, QueryOutlivesItsDatabase)
{
    // Declared outside the block so that both outlive the component: one has only executed a
    // statement, the other still has an open result.
    db::Query executed, opened;
    {
        db::Database database(u"Data_Base"_s);
        database.setParams(ownParams());
        executed.setSql(u"create table t (x integer)"_s);
        executed.execSql();
        opened.setSql(u"select x from t"_s);
        opened.open();
    }
    EXPECT_FALSE(opened.active());
    executed.close();   // nothing left pointing at the destroyed component
    opened.close();
    // The alias is looked up again on opening, and its component is gone.
    EXPECT_EQ(errorOf([&] { opened.open(); }), u"Unknown database: Data_Base"_s);
}

TEST_F(DatabaseRules, HandleClosedByItsOwnerGivesLostConnection)
{
    db::Connection *host = session.openConnection(u"sqlite"_s, file(), u"host"_s);
    db::Database database(u"Data_Base"_s);
    database.adoptHandle(host);
    db::Query q;
    q.setSql(u"select 1 from dual"_s);
    q.open();
    // Closed without telling the component, which still exists under its alias. Reopening the
    // query therefore reports a lost connection, not an unknown database.
    session.closeConnection(host);
    EXPECT_FALSE(q.active());
    EXPECT_EQ(errorOf([&] { q.open(); }), u"ORA-03114: not connected to ORACLE"_s);
    database.close();   // forgets the lost handle; parameters may change again
    EXPECT_NO_THROW(database.setParams(ownParams()));
}

} // namespace
