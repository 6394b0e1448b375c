#include "connection_impl.h"
#include "decimal_sum.h"
#include "db/error.h"
#include "db/server.h"
#include "db/session.h"
#include "lock_wait.h"
#include "oracle_functions.h"
#include "oracle_translator.h"
#include "sqlite_errors.h"
#include "statement_runner.h"
#include "translation_cache.h"
#include <QFileInfo>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace db {

namespace {

constexpr qsizetype kMaxIdleStatements = 128;

Error cannotOpen(const QString &file, const QString &why)
{
    return Error(u"ORA-12154: TNS:could not resolve the connect identifier specified "
                 u"(database file \"%1\" %2)"_s.arg(file, why),
                 12154);
}

Error lockedDatabase(const QString &file)
{
    return Error(u"ORA-00054: resource busy and acquire with NOWAIT specified or timeout expired "
                 u"(database file \"%1\" is locked by another program)"_s.arg(file),
                 54);
}

// Write-ahead log: readers go on while another program writes. The mode is
// kept in the file. Never waits: a file held by another program, on a
// read-only medium or still empty keeps its mode and works as it is.
void preferWriteAheadLog(sqlite3 *db, qint64 fileSize)
{
    if (fileSize == 0)
        return;
    sqlite3_stmt *s = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &s, nullptr);
    const bool isWal = s && sqlite3_step(s) == SQLITE_ROW
                       && sqlite3_stricmp(reinterpret_cast<const char *>(sqlite3_column_text(s, 0)), "wal") == 0;
    sqlite3_finalize(s);
    if (isWal)
        return;
    sqlite3_busy_handler(db, nullptr, nullptr);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
}

} // namespace

void Connection::Impl::open(const QString &file, const QString &userName, bool create)
{
    user = userName.toUpper();
    path = file;
    const QFileInfo info(file);
    if (file.isEmpty())
        throw cannotOpen(file, u"not given"_s);
    if (!create && !info.exists())
        throw cannotOpen(file, u"does not exist"_s);
    if (info.exists() && (!info.isFile() || !info.isReadable()))
        throw cannotOpen(file, u"cannot be read"_s);
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
    int rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString why = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        close();
        throw cannotOpen(file, u"cannot be opened: "_s + why);
    }
    sqlite3_extended_result_codes(db, 1);
    // A double-quoted name is an identifier, never a string (as on Oracle):
    // a misspelt column raises ORA-00904 instead of comparing as text.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    const LockWaitScope lockWait(*this);
    sqlite3_busy_handler(db, waitForLock, this);
    rc = oracle::registerFunctions(db, &user);
    if (rc == SQLITE_OK)
        rc = oracle::registerDecimalSum(db);
    static const char *const setup =
        "PRAGMA case_sensitive_like=ON;"
        "PRAGMA foreign_keys=ON;"
        "PRAGMA cache_size=-32768;"     // 32 MB: sorts of a large lookup stay in memory
        "PRAGMA temp_store=MEMORY;"
        "CREATE TEMP TABLE dual(dummy TEXT);"
        "INSERT INTO temp.dual VALUES('X');"
        "SELECT count(*) FROM sqlite_schema;";   // fails here when the file is no database
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, setup, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        const QString why = QString::fromUtf8(sqlite3_errmsg(db));
        const int primary = sqlite3_errcode(db) & 0xff;
        close();
        if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
            throw lockedDatabase(file);
        throw cannotOpen(file, u"is not a usable database: "_s + why);
    }
    preferWriteAheadLog(db, QFileInfo(file).size());
    sqlite3_busy_handler(db, waitForLock, this);
}

void Connection::Impl::close()
{
    auto pending = std::move(listeners);
    for (auto &l : pending)
        l.closed();
    for (sqlite3_stmt *s : std::as_const(m_idle))
        sqlite3_finalize(s);
    m_idle.clear();
    if (db)
        sqlite3_close_v2(db);
    db = nullptr;
}

sqlite3_stmt *Connection::Impl::acquire(const QString &sql)
{
    if (!db)
        throw notConnected();
    if (auto it = m_idle.find(sql); it != m_idle.end()) {
        sqlite3_stmt *s = it.value();
        m_idle.erase(it);
        return s;
    }
    sqlite3_stmt *s = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    const LockWaitScope lockWait(*this);   // reading the schema may wait
    const int rc = sqlite3_prepare_v3(db, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT, &s, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(s);
        // SQLite quotes the text near a syntax error: never when it may be a password.
        if (sql.contains(u"identified"_s, Qt::CaseInsensitive))
            throw Error(u"ORA-00900: invalid SQL statement"_s, 900);
        throw sqliteError(db, rc);
    }
    if (!s)
        throw Error(u"ORA-00900: invalid SQL statement: empty statement"_s, 900);
    return s;
}

void Connection::Impl::release(sqlite3_stmt *statement)
{
    if (!statement)
        return;
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    if (!db || m_idle.size() >= kMaxIdleStatements) {
        sqlite3_finalize(statement);
        return;
    }
    m_idle.insert(QString::fromUtf8(sqlite3_sql(statement)), statement);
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
sqlite3 *Connection::sqliteHandle() const { return d->db; }

void Connection::execute(const QString &sql)
{
    try {
        if (const auto role = sql::parseSetRole(sql)) {
            enableRole(*this, *role);
        } else {
            runToCompletion(*d, *sql::cachedTranslation(sql), nullptr);
        }
        d->lastError.clear();
    } catch (const Error &e) {
        d->lastError = e.message();
        throw;
    }
}

} // namespace db
