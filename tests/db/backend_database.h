#pragma once
#include "scratch_database.h"
#include <testsupport/both_backends.h>
#include <testsupport/host_database.h>

#include <memory>

namespace db {
class Database;
}

// An empty database per test as "Data_Base", on the backend that the test's
// parameter names: a fresh SQLite file without the host's routines, or a
// fresh database with the host's schemas (and the layer's Oracle functions)
// on the test run's private PostgreSQL server, skipped when the run has none.
// The user is TESTER on both.
class BackendDatabase : public ::testing::TestWithParam<testsupport::Backend> {
protected:
    void SetUp() override;
    void TearDown() override;

    testsupport::Backend backend() const { return GetParam(); }
    bool postgres() const { return GetParam() == testsupport::Backend::Postgres; }
    // PostgreSQL: the test database's libpq keywords (no user), for another
    // program's connection.
    QString serverDatabase() const { return m_server ? m_server->path() : QString(); }
    // Oracle SQL, one statement or block each, through the layer.
    void run(const QStringList &statements);
    // PostgreSQL: the server's own SQL as the database's owner, beside the layer.
    void runAsOwner(const QString &serverSql) { m_server->executeAsOwner(serverSql); }
    // The column type of an Oracle DATE in a test table's definition:
    // PostgreSQL's "date" has no time of day (the host schema uses timestamp(0)).
    QString dateType() const { return postgres() ? QStringLiteral("timestamp(0)") : QStringLiteral("date"); }

    std::unique_ptr<db::Database> database;

private:
    std::unique_ptr<ScratchFile> m_file;
    std::unique_ptr<testsupport::HostDatabase> m_server;
};

