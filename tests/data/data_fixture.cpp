/*
 * Gives each test its own SQLite file, opened as the host would, and lends that connection to the
 * module under test. The template is built on first use and then only copied. The HostSide
 * database and the module's Database1 share one connection, so set-up runs from the connection to
 * its adopters and tear-down the other way.
 */
#include "data_fixture.h"

#include <db/session.h>
#include <hostdb/demo_data.h>
#include <hostdb/schema.h>

#include <QApplication>
#include <QDir>
#include <QFile>

#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace {

// Built once per test program, copied for every test.
QString templateDatabase()
{
    // The directory has to be constructed before the path initialiser that writes into it; both
    // then last until the program ends.
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString file = dir.filePath(u"template.db"_s);
        hostdb::createDatabase(file);
        hostdb::DemoOptions options;
        options.orders = 60;
        options.seed = 7;
        hostdb::generateDemoData(file, options);
        return file;
    }();
    return path;
}

db::Database &hostSide()
{
    // The host's own view of its connection, for the fixture's checks.
    static db::Database database(u"HostSide"_s);
    return database;
}

} // namespace

void ensureTestApplication()
{
    if (!QCoreApplication::instance()) {
        // QApplication keeps referring to argc and argv, so they have to outlive this call.
        static int argc = 1;
        static char name[] = "norda_test";
        static char *argv[] = {name, nullptr};
        new QApplication(argc, argv);
    }
}

HostDatabase::HostDatabase()
{
    m_path = m_dir.filePath(u"host.db"_s);
    if (!QFile::copy(templateDatabase(), m_path))
        throw std::runtime_error("cannot copy the template database");
    m_host = db::Session::defaultSession().openConnection(u"sqlite"_s, m_path, u"DEMO"_s);
    hostSide().adoptHandle(m_host);
}

HostDatabase::~HostDatabase()
{
    // The adopter lets go first; otherwise it would hold a closed connection.
    hostSide().detachHandle();
    db::Session::defaultSession().closeConnection(m_host);
}

void HostDatabase::exec(const QString &sql)
{
    m_host->execute(sql);
}

qint64 HostDatabase::count(const QString &sql)
{
    db::Query query;
    query.setDatabaseName(u"HostSide"_s);
    query.setSql(sql);
    query.open();
    return query.field(0).asInteger();
}

int HostDatabase::totalChanges() const
{
    return sqlite3_total_changes(m_host->sqliteHandle());
}

void DataFixture::SetUp()
{
    ensureTestApplication();
    m_database = std::make_unique<HostDatabase>();
    module = std::make_unique<TDataModule_Library>(nullptr, QDir::tempPath() + u"/no-localizer-here"_s);
    module->Database1->adoptHandle(host());
}

void DataFixture::TearDown()
{
    // The module goes before the connection that its Database1 has adopted.
    module.reset();
    m_database.reset();
}
