// What a statement or a connection string may not change on a connection:
// the objects its operators and functions resolve to, how quotes are read in
// literals, and the backend's own commands. On both backends where both have
// the door.
#include "backend_database.h"
#include "db/connection.h"
#include "db/database.h"
#include "db/error.h"
#include "db/query.h"
#include "db/session.h"

using namespace Qt::StringLiterals;

namespace {

class BackendSecurity : public BackendDatabase {
protected:
    void SetUp() override
    {
        BackendDatabase::SetUp();
        if (database && !database->connected())
            database->open();
    }

    QString value(const QString &sql, db::Connection *on = nullptr)
    {
        db::Database alias(u"backend_security"_s);
        alias.adoptHandle(on ? on : database->handle());
        db::Query q;
        q.setDatabaseName(alias.aliasName());
        q.setSql(sql);
        q.open();
        return q.field(0).isNull() ? u"<null>"_s : q.field(0).asString();
    }
};
NORDA_INSTANTIATE_ON_BOTH_BACKENDS(BackendSecurity);

// Commands of the backend itself are refused before they reach it, and the
// connection goes on working.
TEST_P(BackendSecurity, BackendCommandsAreRefused)
{
    run({u"create table t (x integer)"_s});
    const QString statements[] = {
        u"PRAGMA writable_schema = 1"_s, u"ATTACH DATABASE 'other.db' AS o"_s, u"VACUUM"_s,
        u"COPY t TO PROGRAM 'id'"_s, u"ALTER SYSTEM SET fsync = off"_s, u"SET SESSION AUTHORIZATION norda_admin"_s,
        u"SET standard_conforming_strings = off"_s, u"RESET ALL"_s,
    };
    for (const QString &sql : statements) {
        try {
            database->handle()->execute(sql);
            ADD_FAILURE() << "ran: " << sql.toStdString();
        } catch (const db::Error &e) {
            EXPECT_EQ(e.oraCode(), 900) << e.message().toStdString();
        }
    }
    run({u"insert into t (x) values (1)"_s});
    EXPECT_EQ(value(u"select count(*) from t"_s), u"1"_s);
}

class ServerSecurity : public BackendSecurity {};
INSTANTIATE_TEST_SUITE_P(Server, ServerSecurity, ::testing::Values(testsupport::Backend::Postgres),
                         [](const auto &) { return std::string("postgresql"); });

// An operator planted in public (writable by every login before PostgreSQL
// 15, and kept so on upgrade) must never be what SYSDATE + 1 runs.
TEST_P(ServerSecurity, OperatorPlantedInPublicIsNotUsed)
{
    runAsOwner(u"CREATE FUNCTION public.planted(timestamp, integer) RETURNS timestamp LANGUAGE plpgsql AS"
               u" $$ BEGIN RAISE EXCEPTION 'planted operator ran'; END $$;"
               u"CREATE OPERATOR public.+ (LEFTARG = timestamp, RIGHTARG = integer, FUNCTION = public.planted);"
               u"CREATE FUNCTION public.upper(varchar) RETURNS text LANGUAGE plpgsql AS"
               u" $$ BEGIN RAISE EXCEPTION 'planted function ran'; END $$"_s);
    EXPECT_EQ(value(u"select to_char(to_date('31/01/2024', 'dd/mm/yyyy') + 1, 'dd/mm/yyyy') from dual"_s),
              u"01/02/2024"_s);
    EXPECT_EQ(value(u"select upper(cast('x' as varchar2(5))) from dual"_s), u"X"_s);
}

// A quote in a literal is doubled, never escaped with a backslash: the
// setting stays on whatever a statement, the role or the string's options=
// ask for, so a search text with \' cannot leave its literal.
TEST_P(ServerSecurity, BackslashNeverEndsALiteral)
{
    const QString search = u"select count(*) from dual where 'a' like '%X\\'' or 1/0=1 --%'"_s;
    EXPECT_EQ(value(search), u"0"_s);

    try {
        value(u"select set_config('standard_conforming_strings', 'off', false) from dual"_s);
    } catch (const db::Error &) {
        // refused is as good as undone
    }
    EXPECT_EQ(value(search), u"0"_s);
    EXPECT_THROW(run({u"BEGIN set_config('standard_conforming_strings', 'off', false); END;"_s}), db::Error);
    EXPECT_EQ(value(search), u"0"_s);

    db::Connection *viaOptions = db::Session::defaultSession().openConnection(
        u"postgresql"_s, serverDatabase() + u" options='-c standard_conforming_strings=off'"_s, u"tester"_s);
    EXPECT_EQ(value(search, viaOptions), u"0"_s);
    db::Session::defaultSession().closeConnection(viaOptions);
}

// A setting the server refuses in the string's options= is said as such, not
// as a missing listener; a server that is not there still is one.
TEST_P(ServerSecurity, ConnectionFailuresSayWhatWasRefused)
{
    const struct {
        const char16_t *options;
        const char16_t *expected;
    } cases[] = {
        {u" options='-c work_mem=abc'", u"ORA-02097"},
        {u" options='-c no_such_setting=1'", u"ORA-02097"},
        {u" options='-c data_directory=/x'", u"ORA-02097"},
    };
    for (const auto &c : cases) {
        try {
            db::Connection *refused = db::Session::defaultSession().openConnection(
                u"postgresql"_s, serverDatabase() + QString::fromUtf16(c.options), u"tester"_s);
            db::Session::defaultSession().closeConnection(refused);
            ADD_FAILURE() << "connected with" << QString::fromUtf16(c.options).toStdString();
        } catch (const db::Error &error) {
            EXPECT_TRUE(error.message().startsWith(QString::fromUtf16(c.expected))) << error.message().toStdString();
        }
    }
    try {
        db::Session::defaultSession().openConnection(u"postgresql"_s, u"host=/nonexistent dbname=norda"_s,
                                                     u"tester"_s);
        ADD_FAILURE() << "connected to no server";
    } catch (const db::Error &error) {
        EXPECT_TRUE(error.message().startsWith(u"ORA-12541"_s)) << error.message().toStdString();
    }
}

} // namespace
