/*
 * Prepares and removes each test's database on either backend. On PostgreSQL the database adopts
 * the server's connection, on SQLite it connects from its parameters; whether m_file is set tells
 * run() which way to go.
 */
#include "backend_database.h"
#include "db/connection.h"
#include "db/database.h"

using namespace Qt::StringLiterals;

void BackendDatabase::SetUp()
{
    if (postgres()) {
        NORDA_SKIP_WITHOUT_SERVER(testsupport::Backend::Postgres);
        m_server = std::make_unique<testsupport::HostDatabase>(testsupport::HostDatabase::Options{
            .demoData = false, .user = u"TESTER"_s, .backend = testsupport::Backend::Postgres});
        database = std::make_unique<db::Database>(u"Data_Base"_s);
        database->adoptHandle(&m_server->connection());
        return;
    }
    m_file = std::make_unique<ScratchFile>();
    database = std::make_unique<db::Database>(u"Data_Base"_s);
    database->setParams({u"SERVER NAME="_s + m_file->file(), u"USER NAME=tester"_s});
}

void BackendDatabase::TearDown()
{
    // The database goes first, since it uses the connection or file that the other two own.
    database.reset();
    m_server.reset();
    m_file.reset();
}

void BackendDatabase::run(const QStringList &statements)
{
    if (m_file)
        return m_file->run(statements);
    for (const QString &s : statements)
        m_server->connection().execute(s);
}
