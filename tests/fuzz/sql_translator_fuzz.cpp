// Oracle statements through the database layer's C API: the translator, the
// Oracle functions and the host's routines. Every input is one statement or
// block on a fresh connection to the same small demo database.
#include "db/connection.h"
#include "hostdb/demo_data.h"
#include "hostdb/schema.h"
#include "nordadb.h"

#include <QByteArray>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sqlite3.h>

namespace {

QByteArray g_database;

bool isMain(const char *database) { return database && std::strcmp(database, "main") == 0; }

// Inputs read the demo data and may write their session's TEMP objects; they
// never change the shared file, attach others or change settings, so that
// every input meets the same database and an input that failed once fails again.
int authorize(void *, int action, const char *, const char *, const char *database, const char *)
{
    switch (action) {
    case SQLITE_ATTACH:
    case SQLITE_DETACH:
    case SQLITE_PRAGMA:
        return SQLITE_DENY;
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
    case SQLITE_CREATE_INDEX:
    case SQLITE_CREATE_TABLE:
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_CREATE_VIEW:
    case SQLITE_CREATE_VTABLE:
    case SQLITE_DROP_INDEX:
    case SQLITE_DROP_TABLE:
    case SQLITE_DROP_TRIGGER:
    case SQLITE_DROP_VIEW:
    case SQLITE_DROP_VTABLE:
    case SQLITE_ALTER_TABLE:
    case SQLITE_REINDEX:
    case SQLITE_ANALYZE:
        return isMain(database) ? SQLITE_DENY : SQLITE_OK;
    default:
        return SQLITE_OK;
    }
}

// Runaway statements (recursive queries, huge texts) end as errors, not as
// timeouts or memory exhaustion of the fuzzer.
int stopLongRuns(void *steps) { return ++*static_cast<int *>(steps) > 20000; }

[[noreturn]] void fail(const char *what, const char *detail)
{
    std::fprintf(stderr, "%s: %s\n", what, detail);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    static QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("fuzz.db"));
    hostdb::createDatabase(file);
    hostdb::DemoOptions options;
    options.orders = 40;
    options.endDate = QDate(2024, 6, 30);
    hostdb::generateDemoData(file, options);
    g_database = file.toUtf8();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray sql(reinterpret_cast<const char *>(data), qsizetype(size));
    nordadb_handle *handle = nordadb_open("sqlite", g_database.constData(), "fuzz");
    if (!handle)
        fail("cannot open the demo database", nordadb_last_error(nullptr));
    sqlite3 *db = reinterpret_cast<db::Connection *>(handle)->sqliteHandle();
    sqlite3_set_authorizer(db, authorize, nullptr);
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, 1000000);
    int steps = 0;
    sqlite3_progress_handler(db, 1000, stopLongRuns, &steps);

    if (nordadb_exec(handle, sql.constData()) != 0) {
        // Every failure reaches the host as an Oracle error.
        const char *error = nordadb_last_error(handle);
        if (std::strncmp(error, "ORA-", 4) != 0)
            fail("error without an Oracle code", error);
    }
    nordadb_close(handle);
    return 0;
}
