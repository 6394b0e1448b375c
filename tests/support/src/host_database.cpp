/*
 * Gives a test its own throw-away host database, either an SQLite file or a PostgreSQL database
 * copied from a template. The constructor builds it and opens the main connection through the
 * default db::Session; openConnection adds more for other users. SQL from a test runs through
 * db::Query on an alias that layerAlias ties to the chosen connection, while insert and scalar on
 * SQLite use the sqlite3 handle directly. Administrative work on the server runs on short Admin
 * sessions, and one advisory lock guards the steps shared between test programs. The destructor
 * lets go of aliases first, then connections, then the server database.
 */
#include "testsupport/host_database.h"

#include "db/connection.h"
#include "db/database.h"
#include "db/session.h"
#include "db/error.h"
#include "db/query.h"
#include "hostdb/demo_data.h"
#include "hostdb/postgres.h"
#include "hostdb/schema.h"
#include "hostdb/server_connection.h"

#include <QCryptographicHash>
#include <QFile>
#include <QVariant>
#include <atomic>
#include <sqlite3.h>
#include <stdexcept>
#include <unistd.h>

namespace testsupport {

namespace {

// SQLite holds the schema as part of a flat table name, with two underscores for each dot:
// NORDA.Pedido becomes norda__pedido. oracleName goes the other way for the server.
QString translatedName(const QString &table)
{
    QString name = table.trimmed().toLower();
    name.replace(QLatin1Char('.'), QStringLiteral("__"));
    return name;
}

// The text is the connection's latest error, so throw before another statement runs on db and
// replaces it.
[[noreturn]] void sqliteFailure(sqlite3 *db, const QString &what)
{
    throw std::runtime_error(what.toStdString() + ": " + sqlite3_errmsg(db));
}

// Chooses the SQLite storage class from the variant's type, so numbers stay numbers and bytes stay
// blobs. Parameter indexes count from 1.
void bindVariant(sqlite3_stmt *stmt, int index, const QVariant &value)
{
    if (!value.isValid() || value.isNull()) {
        sqlite3_bind_null(stmt, index);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        sqlite3_bind_int64(stmt, index, value.toLongLong());
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        sqlite3_bind_double(stmt, index, value.toDouble());
        return;
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        // SQLITE_TRANSIENT makes SQLite copy the bytes during the call. It has to, because the
        // local array is gone before sqlite3_step reads the parameter.
        sqlite3_bind_blob(stmt, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        return;
    }
    default:
        break;
    }
    // Dates are stored as text in one format, so that they compare with each other. A plain date
    // takes the start of its day: 5 March 2024 normally becomes 2024-03-05 00:00:00.
    QString text;
    if (value.typeId() == QMetaType::QDate)
        text = storedDate(value.toDate().startOfDay());
    else if (value.typeId() == QMetaType::QDateTime)
        text = storedDate(value.toDateTime());
    else
        text = value.toString();
    const QByteArray utf8 = text.toUtf8();
    sqlite3_bind_text(stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// The server's administrator login, for databases and roles.
class Admin : public hostdb::ServerConnection {
public:
    // PostgreSQL keeps advisory locks per database, so the sessions that take lock 4711 must all
    // use this default database to exclude each other.
    explicit Admin(const QString &database = QStringLiteral("postgres"))
        : ServerConnection(postgresServer() + QStringLiteral(" user=norda_admin dbname=") + database, "norda-tests")
    {
        // Silences notices, such as the one CREATE SCHEMA IF NOT EXISTS raises when the schema is
        // already there.
        exec(QStringLiteral("SET client_min_messages = warning"));
    }
    // The query must select something that is not null, such as the constant 1, because a null
    // result is read as no match.
    bool exists(const QString &sql) const { return !value(sql).isNull(); }
};

// Quoted names keep their case in PostgreSQL, so callers lower the user name before they quote it.
// An inner double quote is doubled.
QString quotedIdentifier(const QString &name)
{
    return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// An inner single quote is doubled: O'Neil becomes 'O''Neil'.
QString quotedLiteral(const QString &text)
{
    return u'\'' + QString(text).replace(u'\'', QStringLiteral("\'\'")) + u'\'';
}

// Test logins may write the host's tables (the library itself never needs to).
constexpr const char *kTestWriterGrants =
    "GRANT INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA norda, norda_fin, norda_ven, norda_fis, norda_rh"
    " TO norda_test_writer;"
    "GRANT USAGE ON ALL SEQUENCES IN SCHEMA norda_fis TO norda_test_writer;"
    // a test's own tables, outside the host's schemas
    "GRANT CREATE ON SCHEMA public TO norda_test_writer";

// A login named after the user (lower case), holding the library's role. Roles
// belong to the whole server: the login may already be there, made by another
// program of the test run (a benchmark's DEMO holds only NORDA_USER), so the
// memberships are granted every time.
void ensureLogin(const Admin &admin, const QString &user)
{
    const QString login = quotedIdentifier(user.toLower());
    // CREATE ROLE has no IF NOT EXISTS, hence the look first. Both callers hold the advisory lock,
    // or two programs could each find the role missing and the second CREATE would fail.
    if (!admin.exists(QStringLiteral("SELECT 1 FROM pg_roles WHERE rolname = %1").arg(quotedLiteral(user.toLower()))))
        admin.exec(QStringLiteral("CREATE ROLE %1 LOGIN").arg(login));
    admin.exec(QStringLiteral("GRANT norda_user, norda_test_writer TO %1").arg(login));
}

// The login's own schema in a test database: a test's tables made without a
// schema go there, as in Oracle (the layer keeps public off the path).
void ensureOwnSchema(const QString &database, const QString &user)
{
    // AUTHORIZATION names the role, so ensureLogin must have run before. The single arg() call
    // fills both places of %1.
    const QString login = quotedIdentifier(user.toLower());
    Admin(database).exec(QStringLiteral("CREATE SCHEMA IF NOT EXISTS %1 AUTHORIZATION %1").arg(login));
}

// Turns norda_fin__titulo into norda_fin.titulo. Only the first pair of underscores is changed, so
// a later pair stays part of the table name, and a name that already has a dot keeps it.
QString oracleName(const QString &table)
{
    QString name = table.trimmed().toLower();
    if (!name.contains(u'.'))
        name.replace(name.indexOf(QStringLiteral("__")), 2, QStringLiteral("."));
    return name;
}

} // namespace

// Does for a db::Param what bindVariant does for SQLite, except that dates go in as typed values
// and not as text.
void bindValue(db::Param &p, const QVariant &value)
{
    if (!value.isValid() || value.isNull()) {
        p.clear();
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        p.setAsInteger(value.toLongLong());
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        p.setAsFloat(value.toDouble());
        return;
    case QMetaType::QByteArray:
        p.setValue(db::FieldType::Blob, value.toByteArray());
        return;
    case QMetaType::QDate:
        p.setAsDate(value.toDate());
        return;
    case QMetaType::QDateTime:
        p.setAsDateTime(value.toDateTime());
        return;
    default:
        p.setAsString(value.toString());
    }
}

// NORDA_TEST_POSTGRES holds the name of a file with the connection words. Without the variable the
// result is empty, which createOnServer reports as no server; a file that cannot be opened throws
// here.
QString postgresServer()
{
    const QString file = qEnvironmentVariable("NORDA_TEST_POSTGRES");
    if (file.isEmpty())
        return {};
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("the test run's PostgreSQL server is not running (" + file.toStdString() + ")");
    // "host=... port=... user=norda_admin": the fixture adds user and database itself.
    return QString::fromUtf8(f.readAll()).trimmed().remove(QStringLiteral(" user=norda_admin"));
}

const char *backendName(Backend backend)
{
    return backend == Backend::Postgres ? "postgresql" : "sqlite";
}

// Zero-padded, largest unit first and without zone or milliseconds, so sorting the text sorts the
// times: 2024-03-05 14:07:09.
QString storedDate(const QDateTime &value)
{
    return value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

HostDatabase::HostDatabase() : HostDatabase(Options{}) {}

HostDatabase::HostDatabase(const Options &options) : m_backend(options.backend)
{
    if (m_backend == Backend::Postgres) {
        createOnServer(options);
        return;
    }
    if (!m_dir.isValid())
        throw std::runtime_error("no temporary folder");
    m_path = m_dir.filePath(QStringLiteral("host.db"));
    // Schema and demo data are written through the path, before the session opens its own
    // connection to the file.
    hostdb::createDatabase(m_path);
    if (options.demoData) {
        hostdb::DemoOptions demo;
        demo.orders = options.orders;
        demo.seed = options.seed;
        demo.endDate = options.endDate;
        hostdb::generateDemoData(m_path, demo);
    }
    m_connection = db::Session::defaultSession().openConnection(QStringLiteral("sqlite"), m_path, options.user);
    // A throw-away file: no waiting for the disk on every statement.
    sqlite3_exec(m_connection->sqliteHandle(), "PRAGMA synchronous = OFF; PRAGMA journal_mode = MEMORY", nullptr,
                 nullptr, nullptr);
}

// Schema and demo data are built once in a template, and each object gets a copy of it, so later
// tests with the same options skip the build.
void HostDatabase::createOnServer(const Options &options)
{
    if (postgresServer().isEmpty())
        throw std::runtime_error("no PostgreSQL server for this test run (run it through ctest)");
    // One template per set of options, made by the first test that needs it.
    const QByteArray key = QByteArray::number(options.demoData) + ' ' + QByteArray::number(options.orders) + ' '
                           + QByteArray::number(options.seed) + ' ' + options.endDate.toString(Qt::ISODate).toUtf8();
    // The prefix and twelve hex digits make 22 characters, within PostgreSQL's 63-byte limit for
    // names, and all are lower case, so no quoting is needed. The user is not in the key because
    // the user's schema is added to the copy, not to the template.
    const QString templ = QStringLiteral("norda_tpl_")
                          + QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Md5).toHex().left(12));
    // The process id separates test programs and the counter separates objects within one: process
    // 812 makes norda_t812_1, then norda_t812_2.
    static std::atomic<int> counter{0};
    m_serverDatabase = QStringLiteral("norda_t%1_%2").arg(getpid()).arg(++counter);
    {
        Admin admin;
        // Held until the unlock below, so one program builds a role or template while others wait
        // and then find it. After an exception the server frees the lock when this session ends.
        admin.exec(QStringLiteral("SELECT pg_advisory_lock(4711)"));
        // The template's grants name this role, so it has to exist first.
        if (!admin.exists(QStringLiteral("SELECT 1 FROM pg_roles WHERE rolname = 'norda_test_writer'")))
            admin.exec(QStringLiteral("CREATE ROLE norda_test_writer NOLOGIN"));
        if (!admin.exists(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = %1").arg(quotedLiteral(templ)))) {
            admin.exec(QStringLiteral("CREATE DATABASE %1").arg(templ));
            std::optional<hostdb::DemoOptions> demo;
            if (options.demoData)
                demo = hostdb::DemoOptions{options.orders, options.seed, options.endDate};
            hostdb::createPostgresDatabase(postgresServer() + QStringLiteral(" user=norda_admin dbname=") + templ, demo);
            // ON ALL TABLES covers only tables that exist at that moment, so the grants come after
            // the schema, and the copies carry them. This session is a temporary because
            // PostgreSQL will not copy a database while other sessions are connected to it.
            Admin(templ).exec(QString::fromUtf8(kTestWriterGrants));
        }
        ensureLogin(admin, options.user);
        admin.exec(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(m_serverDatabase, templ));
        admin.exec(QStringLiteral("SELECT pg_advisory_unlock(4711)"));
    }
    // Needs no lock, since the new database belongs to this object alone.
    ensureOwnSchema(m_serverDatabase, options.user);
    // The path names no user: openConnection receives it separately, here and for later logins.
    m_path = postgresServer() + QStringLiteral(" dbname=") + m_serverDatabase;
    m_connection = db::Session::defaultSession().openConnection(QStringLiteral("postgresql"), m_path, options.user);
}

HostDatabase::~HostDatabase()
{
    // Aliases and the named database have adopted these connections, so they must go before the
    // connections are closed.
    m_aliases.clear();
    m_database.reset();
    for (db::Connection *other : m_others)
        db::Session::defaultSession().closeConnection(other);
    db::Session::defaultSession().closeConnection(m_connection);
    if (!m_serverDatabase.isEmpty()) {
        // An exception that left a destructor would end the whole test program.
        try {
            Admin().exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_serverDatabase));
        } catch (const std::exception &) {
            // the server is gone (a test stopped it): nothing left to drop
        }
    }
}

// Opens the same database for a further user. The destructor closes the connection, so the caller
// only borrows the reference.
db::Connection &HostDatabase::openConnection(const QString &user)
{
    if (m_backend == Backend::Postgres) {
        Admin admin;
        // No unlock follows: the lock belongs to the session and is released when that ends.
        admin.exec(QStringLiteral("SELECT pg_advisory_lock(4711)"));
        ensureLogin(admin, user);
        ensureOwnSchema(m_serverDatabase, user);
    }
    m_others.push_back(db::Session::defaultSession().openConnection(
        QString::fromLatin1(backendName(m_backend)), m_path, user));
    return *m_others.back();
}

// Finds or makes the one alias for a connection; null means the main connection. The aliases are
// held by pointer, so a returned reference survives growth of the list.
db::Database &HostDatabase::layerAlias(db::Connection *on)
{
    db::Connection *target = on ? on : m_connection;
    for (auto &[connection, alias] : m_aliases)
        if (connection == target)
            return *alias;
    // The address in hex makes the name unique among open connections, which matters because
    // db::Query finds its database by name.
    auto alias = std::make_unique<db::Database>(
        QStringLiteral("testsupport_%1").arg(quintptr(target), 0, 16));
    alias->adoptHandle(target);
    m_aliases.emplace_back(target, std::move(alias));
    return *m_aliases.back().second;
}

void HostDatabase::executeAsOwner(const QString &backendSql)
{
    if (m_backend == Backend::Postgres) {
        // This is a session apart from the test's own, so it does not see changes the test has not
        // committed.
        Admin admin(m_serverDatabase);
        // If the test's own connection still holds a lock on the table, the statement fails after
        // ten seconds instead of hanging the run.
        admin.exec(QStringLiteral("SET lock_timeout = '10s'"));
        admin.exec(backendSql);
        return;
    }
    sqlite3 *db = m_connection->sqliteHandle();
    char *message = nullptr;
    if (sqlite3_exec(db, backendSql.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK) {
        // Copied before sqlite3_free releases the message.
        const std::string text = message ? message : sqlite3_errmsg(db);
        sqlite3_free(message);
        throw std::runtime_error(text + " in " + backendSql.toStdString());
    }
}

void HostDatabase::execute(const QString &oracleSql, db::Connection *on)
{
    db::Query q;
    q.setDatabaseName(layerAlias(on).aliasName());
    q.setSql(oracleSql);
    q.execSql();
}

// Returns the first field of each row as text. Null appears as <null>, which keeps it apart from
// an empty string.
QStringList HostDatabase::column(const QString &oracleSql, db::Connection *on)
{
    db::Query q;
    q.setDatabaseName(layerAlias(on).aliasName());
    q.setSql(oracleSql);
    q.open();
    QStringList values;
    for (q.first(); !q.eof(); q.next())
        values << (q.field(0).isNull() ? QStringLiteral("<null>") : q.field(0).asString());
    return values;
}

db::Database &HostDatabase::database()
{
    if (!m_database) {
        m_database = std::make_unique<db::Database>(QStringLiteral("Data_Base"));
        m_database->adoptHandle(m_connection);
    }
    return *m_database;
}

// Column names go into the statement as written, while values are bound as parameters. With two
// columns the server gets VALUES (:c0, :c1) and SQLite gets VALUES (?, ?).
void HostDatabase::insert(const QString &table, std::initializer_list<std::pair<QString, QVariant>> columns,
                          db::Connection *on)
{
    if (m_backend == Backend::Postgres) {
        QStringList names, marks;
        for (const auto &column : columns) {
            names << column.first;
            marks << QStringLiteral(":c%1").arg(marks.size());
        }
        db::Query q;
        q.setDatabaseName(layerAlias(on).aliasName());
        q.setSql(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                     .arg(oracleName(table), names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
        // Counts in the same order as the marks above, so c0 is again the first column.
        int i = 0;
        for (const auto &column : columns)
            bindValue(q.paramByName(QStringLiteral("c%1").arg(i++)), column.second);
        q.execSql();
        return;
    }
    QStringList names, marks;
    for (const auto &column : columns) {
        names << column.first;
        marks << QStringLiteral("?");
    }
    const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(translatedName(table), names.join(QStringLiteral(", ")),
                                 marks.join(QStringLiteral(", ")));
    sqlite3 *db = (on ? on : m_connection)->sqliteHandle();
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK)
        sqliteFailure(db, sql);
    int index = 1;
    for (const auto &column : columns)
        bindVariant(stmt, index++, column.second);
    const int rc = sqlite3_step(stmt);
    // Finalized before the result is checked, so that the statement is released on the failing
    // path too.
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE)
        sqliteFailure(db, sql);
}

// Returns the first field of the first row. No row gives an invalid QVariant on either backend.
QVariant HostDatabase::scalar(const QString &sql, db::Connection *on) const
{
    if (m_backend == Backend::Postgres) {
        db::Query q;
        // The method is const, but the first use of a connection adds its alias to the list.
        q.setDatabaseName(const_cast<HostDatabase *>(this)->layerAlias(on).aliasName());
        q.setSql(sql);
        q.open();
        return q.isEmpty() ? QVariant() : q.field(0).value();
    }
    sqlite3 *db = (on ? on : m_connection)->sqliteHandle();
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK)
        sqliteFailure(db, sql);
    QVariant result;
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
        switch (sqlite3_column_type(stmt, 0)) {
        case SQLITE_INTEGER:
            result = qint64(sqlite3_column_int64(stmt, 0));
            break;
        case SQLITE_FLOAT:
            result = sqlite3_column_double(stmt, 0);
            break;
        case SQLITE_TEXT:
            result = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)),
                                       sqlite3_column_bytes(stmt, 0));
            break;
        case SQLITE_BLOB:
            result = QByteArray(static_cast<const char *>(sqlite3_column_blob(stmt, 0)),
                                sqlite3_column_bytes(stmt, 0));
            break;
        default:
            // A null field gives a null variant that is still valid, so a caller can tell it from
            // a missing row.
            result = QVariant(QMetaType(QMetaType::QString));
            break;
        }
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        sqliteFailure(db, sql);
    return result;
}

} // namespace testsupport
