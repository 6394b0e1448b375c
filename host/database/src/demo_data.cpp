#include "hostdb/demo_data.h"

#include "demo_data_generator.h"
#include "sqlite_statement.h"

#include <regex>
#include <sqlite3.h>
#include <stdexcept>
#include <string>

extern const char *const hostdbSchemaSql;

namespace hostdb {

namespace {

// The part of the schema the generator makes again after its rows: the
// triggers that keep the billed orders' rows, which would otherwise compute an
// order's rows again for every line and title loaded.
std::string afterLoadSql()
{
    const std::string schema = hostdbSchemaSql;
    const std::size_t at = schema.find("\n-- @after-load\n");
    return at == std::string::npos ? std::string() : schema.substr(at);
}

void dropObjectsOf(sqlite3 *db, const std::string &sql)
{
    static const std::regex created(R"(CREATE (TRIGGER|VIEW) (\w+))");
    for (std::sregex_iterator it(sql.begin(), sql.end(), created), end; it != end; ++it)
        SqliteStatement::exec(db, ("DROP " + (*it)[1].str() + " IF EXISTS " + (*it)[2].str()).c_str());
}

} // namespace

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
        const std::string afterLoad = afterLoadSql();
        dropObjectsOf(db, afterLoad);
        SqliteSink sink(db);
        DemoCounts counts = DemoDataGenerator(sink, options).run();
        // In the order of its key: appended, not inserted here and there.
        SqliteStatement::exec(db, "DELETE FROM norda_ven__pedido_faturado;"
                                  " INSERT INTO norda_ven__pedido_faturado SELECT * FROM norda_ven__pedido_faturado_calculo"
                                  " ORDER BY codigo_empresa, sequencial_pedido, comissao, sequencial_titulo_receber");
        SqliteStatement::exec(db, afterLoad.c_str());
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
