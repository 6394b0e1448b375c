#include "hostdb/demo_data.h"

#include "demo_data_generator.h"
#include "sqlite_statement.h"

#include <sqlite3.h>
#include <stdexcept>

namespace hostdb {

qint64 DemoCounts::count(const QString &table) const
{
    for (const auto &[name, rows] : this->rows)
        if (name == table)
            return rows;
    return 0;
}

qint64 DemoCounts::total() const
{
    qint64 sum = 0;
    for (const auto &entry : rows)
        sum += entry.second;
    return sum;
}

DemoCounts generateDemoData(sqlite3 *db, const DemoOptions &options)
{
    SqliteStatement::exec(db, "SAVEPOINT demo_data");
    try {
        SqliteSink sink(db);
        DemoCounts counts = DemoDataGenerator(sink, options).run();
        SqliteStatement::exec(db, "RELEASE demo_data");
        // Statistics let the planner pick the period index for the report.
        SqliteStatement::exec(db, "ANALYZE");
        return counts;
    } catch (...) {
        sqlite3_exec(db, "ROLLBACK TO demo_data; RELEASE demo_data", nullptr, nullptr, nullptr);
        throw;
    }
}

DemoCounts generateDemoData(const QString &path, const DemoOptions &options)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        const std::string text = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        throw std::runtime_error("cannot open " + path.toStdString() + ": " + text);
    }
    try {
        // A fresh file: nothing to lose if the machine stops half-way.
        SqliteStatement::exec(db, "PRAGMA journal_mode = MEMORY; PRAGMA synchronous = OFF;"
                                  " PRAGMA cache_size = -262144");
        DemoCounts counts = generateDemoData(db, options);
        sqlite3_close(db);
        return counts;
    } catch (...) {
        sqlite3_close(db);
        throw;
    }
}

} // namespace hostdb
