#include "hostdb/postgres.h"

#include "copy_sink.h"
#include "demo_data_generator.h"
#include "hostdb/schema.h"
#include "hostdb/server_connection.h"

#include <libpq-fe.h>
#include <stdexcept>

extern const char *const hostdbPostgresDialectSql;
extern const char *const hostdbPostgresSchemaSql;
extern const char *const hostdbPostgresRoutinesSql;

namespace hostdb {

namespace {

// The readable error texts: the same rows as the embedded schema's.
QString errorTextsSql()
{
    const QString schema = schemaSql();
    const qsizetype at = schema.indexOf(QStringLiteral("INSERT INTO norda__mensagem_erro"));
    if (at < 0)
        throw std::runtime_error("the schema has no error texts");
    const qsizetype end = schema.indexOf(QStringLiteral("\n-- @after-load\n"), at);   // SQLite's triggers follow
    return schema.mid(at, end < 0 ? -1 : end - at)
        .replace(QStringLiteral("norda__mensagem_erro"), QStringLiteral("norda.mensagem_erro"));
}

// Derived values that the triggers keep on later changes, computed once
// for the bulk-loaded rows. The billed orders go in company order: a
// company's rows share pages, so reading them costs its share of the table.
constexpr const char *kDerivedSql[] = {
    "INSERT INTO norda_ven.pedido_comissao (sequencial_pedido, aliquota_comissao, quantidade, peso, valor)"
    " SELECT sequencial_pedido, aliquota_comissao, sum(quantidade), sum(peso), sum(valor_total)"
    " FROM norda_ven.pedido_item GROUP BY sequencial_pedido, aliquota_comissao",
    "UPDATE norda_ven.pedido p SET valor_titulos = t.valor, valor_recebido = t.valor_pago"
    " FROM (SELECT sequencial_pedido, sum(valor) AS valor, sum(valor_pago) AS valor_pago"
    " FROM norda_fin.titulo_receber GROUP BY sequencial_pedido) t"
    " WHERE t.sequencial_pedido = p.sequencial_pedido",
    "INSERT INTO norda_ven.pedido_faturado"
    " SELECT * FROM norda_ven.pedido_faturado_calculo ORDER BY codigo_empresa, sequencial_pedido",
};

} // namespace

DemoCounts createPostgresDatabase(const QString &connectString, const std::optional<DemoOptions> &demo)
{
    ServerConnection server(connectString, "ven111-demo-db");
    const QString schema = QString::fromUtf8(hostdbPostgresSchemaSql);
    const qsizetype split = schema.indexOf(QStringLiteral("\n-- @after-load\n"));
    server.exec(QStringLiteral("SET client_min_messages = warning"));
    server.exec(QStringLiteral("BEGIN"));
    // The load's sums and index builds sort millions of rows: in memory.
    server.exec(QStringLiteral("SET LOCAL work_mem = '64MB'; SET LOCAL maintenance_work_mem = '256MB'"));
    try {
        server.exec(QStringLiteral("DROP SCHEMA IF EXISTS norda, norda_fin, norda_ven, norda_fis, norda_rh, ora CASCADE"));
        server.exec(QString::fromUtf8(hostdbPostgresDialectSql));
        server.exec(schema.left(split));
        DemoCounts counts;
        if (demo) {
            CopySink sink(server.handle());
            counts = DemoDataGenerator(sink, *demo).run();
            sink.finish();
        }
        server.exec(errorTextsSql());
        for (const char *sql : kDerivedSql)
            server.exec(QString::fromUtf8(sql));
        server.exec(schema.mid(split));
        server.exec(QString::fromUtf8(hostdbPostgresRoutinesSql));
        server.exec(QStringLiteral("COMMIT"));
        // Statistics let the planner pick the period index for the report;
        // the visibility map lets it read the covering indexes alone.
        server.exec(QStringLiteral("VACUUM (ANALYZE)"));
        return counts;
    } catch (...) {
        PQclear(PQexec(server.handle(), "ROLLBACK"));
        throw;
    }
}

} // namespace hostdb
