/*
 * Supplies the embedded schema text and builds SQLite databases from it. createDatabase opens the
 * file and lets applySchema run the whole script; a failure in either surfaces as
 * std::runtime_error.
 */
#include "hostdb/schema.h"

#include <QFileInfo>
#include <sqlite3.h>
#include <stdexcept>

extern const char *const hostdbSchemaSql;

namespace hostdb {

QString schemaSql()
{
    return QString::fromUtf8(hostdbSchemaSql);
}

void applySchema(sqlite3 *db)
{
    // One transaction: all or nothing, and one write to the disk.
    char *message = nullptr;
    // A savepoint, unlike BEGIN, also works inside a transaction the caller has already opened.
    const std::string sql = std::string("SAVEPOINT schema;\n") + hostdbSchemaSql + "\nRELEASE schema;";
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        // The text is copied before the rollback, which would replace the connection's last error.
        const std::string text = message ? message : sqlite3_errmsg(db);
        sqlite3_free(message);
        // ROLLBACK TO leaves the savepoint open; RELEASE then removes it.
        sqlite3_exec(db, "ROLLBACK TO schema; RELEASE schema", nullptr, nullptr, nullptr);
        throw std::runtime_error("schema: " + text);
    }
}

void createDatabase(const QString &path)
{
    // An empty file is an empty database to SQLite (a file reserved beforehand).
    if (QFileInfo(path).size() > 0)
        throw std::runtime_error("database file exists already: " + path.toStdString());
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open usually still yields a handle, which holds the message and must be closed.
        const std::string text = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close(db);
        throw std::runtime_error("cannot create " + path.toStdString() + ": " + text);
    }
    try {
        applySchema(db);
    } catch (...) {
        sqlite3_close(db);
        throw;
    }
    sqlite3_close(db);
}

} // namespace hostdb
