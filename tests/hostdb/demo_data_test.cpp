// The demo-data generator: same options, same data; the promised shape.
#include "hostdb/demo_data.h"
#include "hostdb/schema.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// Answers of plain SQL on a generated file.
class GeneratedFile {
public:
    // The file is opened read only, so a path that does not exist cannot turn into a new, empty
    // database: the open fails and the next text() gives an error text.
    explicit GeneratedFile(const QString &path)
    {
        sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READONLY, nullptr);
    }
    // SQLite closes a handle only when no statement is left on it, which text() ensures by
    // finalizing before it returns. The handle belongs to one object: pass a GeneratedFile by
    // reference, as the orders lambda below does, since a copy would close the same handle twice.
    ~GeneratedFile() { sqlite3_close(m_db); }
    // Gives the first column of the first row as text. No row and a null value both give an empty
    // string, and a statement that does not compile gives "error: " with SQLite's message, so a
    // wrong query shows its reason in the failed comparison.
    QString text(const char *sql) const
    {
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(m_db, sql, -1, &stmt, nullptr) != SQLITE_OK)
            return QStringLiteral("error: ") + QString::fromUtf8(sqlite3_errmsg(m_db));
        QString out;
        // The type has to be read before the text: sqlite3_column_text may convert the value,
        // after which the reported type is undefined.
        if (sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_type(stmt, 0) != SQLITE_NULL)
            out = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
        // Finalizing frees the column's text, so it must come after fromUtf8 has copied it into
        // out.
        sqlite3_finalize(stmt);
        return out;
    }

private:
    sqlite3 *m_db = nullptr;
};

// Content of every table that the generator fills, as one digest per table.
const char *const kChecksums =
    "select (select count(*) || ':' || total(codigo_empresa) || ':' || total(length(logotipo)) from norda_fis__empresa)"
    " || '|' || (select count(*) || ':' || total(codigo_representante * 7 + id_equipe_venda) || ':' ||"
    "   group_concat(data_pedido, '') from norda_ven__pedido)"
    " || '|' || (select count(*) || ':' || total(quantidade) || ':' || total(peso) || ':' || total(valor_total)"
    "   from norda_ven__pedido_item)"
    " || '|' || (select count(*) || ':' || total(valor) || ':' || total(valor_pago) || ':' ||"
    "   group_concat(coalesce(data_pagamento, '-'), '') from norda_fin__titulo_receber)"
    " || '|' || (select count(*) || ':' || total(valor_base) || ':' || total(valor) || ':' ||"
    "   group_concat(data || sequencial_especie_comissao, '') from norda_fin__conta_corrente_agente)";

// Creates the schema first and then fills it. The path it returns is valid only while dir lives,
// because QTemporaryDir deletes its content when destroyed; the tests declare dir before any
// GeneratedFile, so the files are closed first.
QString generate(const QTemporaryDir &dir, const QString &name, const hostdb::DemoOptions &options,
                 hostdb::DemoCounts *counts = nullptr)
{
    const QString path = dir.filePath(name);
    hostdb::createDatabase(path);
    const hostdb::DemoCounts written = hostdb::generateDemoData(path, options);
    if (counts)
        *counts = written;
    return path;
}

TEST(DemoData, SameOptionsGiveTheSameDataAndAnotherSeedOtherData)
{
    QTemporaryDir dir;
    hostdb::DemoOptions options;
    options.orders = 300;
    options.seed = 42;
    options.endDate = QDate(2026, 11, 30);
    hostdb::DemoCounts first, second, third;
    const QString a = generate(dir, QStringLiteral("a.db"), options, &first);
    const QString b = generate(dir, QStringLiteral("b.db"), options, &second);
    // Nothing but the seed changes for the third file, so a difference between a and c can come
    // from nowhere else.
    options.seed = 43;
    const QString c = generate(dir, QStringLiteral("c.db"), options, &third);

    EXPECT_EQ(first.rows, second.rows);
    EXPECT_EQ(GeneratedFile(a).text(kChecksums), GeneratedFile(b).text(kChecksums));
    // This check also guards the one above. Two equal SQL errors would pass there, and so would
    // two empty digests (group_concat over an empty table is null and makes the whole
    // concatenation null); here they would fail.
    EXPECT_NE(GeneratedFile(a).text(kChecksums), GeneratedFile(c).text(kChecksums));
    // The counts printed are the rows in the file.
    EXPECT_EQ(QString::number(first.count(QStringLiteral("norda_fin.conta_corrente_agente"))),
              GeneratedFile(a).text("select count(*) from norda_fin__conta_corrente_agente"));
    // Counts are looked up by the host's dotted name, while the SQLite table has a double
    // underscore: norda_ven.pedido is norda_ven__pedido. The number of orders is exact, not
    // approximate.
    EXPECT_EQ(first.count(QStringLiteral("norda_ven.pedido")), 300);
}

TEST(DemoData, HasTheShapeTheReportAndItsTestsRelyOn)
{
    QTemporaryDir dir;
    hostdb::DemoOptions options;
    options.orders = 400;
    options.endDate = QDate(2026, 11, 30);
    const GeneratedFile f(generate(dir, QStringLiteral("demo.db"), options));
    struct Fact {
        const char *what, *sql, *expected;
    };
    // Yes/no facts are SQL comparisons that give 1; facts that count offending rows expect 0. The
    // latter would hold for an empty table too, and it is the month count that shows there are
    // movements. Dates are stored as year-first text, so comparing strings compares times, and
    // their first seven characters are the month: the window from 01/12/2025 to 30/11/2026 touches
    // twelve, of which one may be empty. The 0.005 absorbs rounding in sums of floating-point
    // amounts.
    const Fact facts[] = {
        {"company 1 has a BMP logo", "select substr(logotipo, 1, 2) from norda_fis__empresa where codigo_empresa = 1", "BM"},
        {"company 2 has none", "select count(*) from norda_fis__empresa where codigo_empresa = 2 and logotipo is null", "1"},
        {"a three-digit company sells", "select count(*) > 0 from norda_ven__pedido where codigo_empresa = 101", "1"},
        {"movements within the twelve months",
         "select min(data) >= '2025-12-01 00:00:00' and max(data) <= '2026-11-30 00:00:00'"
         " from norda_fin__conta_corrente_agente", "1"},
        {"movements in most months",
         "select count(distinct substr(data, 1, 7)) >= 11 from norda_fin__conta_corrente_agente", "1"},
        {"credit and debit kinds used",
         "select group_concat(distinct e.operacao) from (select distinct sequencial_especie_comissao k"
         " from norda_fin__conta_corrente_agente) m join norda_fin__especie_comissao e"
         " on e.sequencial_especie_comissao = m.k order by 1", "C,D"},
        {"every movement was released by a paid title of its order",
         "select count(*) from norda_fin__conta_corrente_agente c join norda_fin__titulo_receber t"
         " on t.sequencial_titulo_receber = c.sequencial_titulo_liberacao"
         " where t.sequencial_pedido <> c.sequencial_pedido or t.data_pagamento is null", "0"},
        {"the billed-orders view meets every credit movement",
         "select count(*) from norda_fin__conta_corrente_agente c where c.sequencial_especie_comissao = 1"
         " and not exists (select 1 from norda_ven__v_pedidos_faturados v where v.sequencial_pedido ="
         " c.sequencial_pedido and v.comissao = c.aliquota_comissao"
         " and v.sequencial_titulo_receber = c.sequencial_titulo_liberacao)", "0"},
        {"order totals kept from the titles",
         "select count(*) from norda_ven__pedido p where abs(p.valor_titulos - (select total(valor)"
         " from norda_fin__titulo_receber t where t.sequencial_pedido = p.sequencial_pedido)) > 0.005", "0"},
        {"DEMO sees every team", "select count(*) from norda_ven__equipe_venda_usuario where username = 'DEMO'"
                                 " and visualiza_pedido_equipe = 1", "5"},
        {"VENDEDOR sees only its own entity",
         "select f.id_entidade = r.id_entidade from norda_rh__funcionario f, norda_fin__representante r"
         " where f.username = 'VENDEDOR' and r.codigo_representante = 1", "1"},
        {"statistics for the planner", "select count(*) > 0 from sqlite_stat1", "1"},
    };
    // EXPECT rather than ASSERT, so one run names every fact that fails.
    for (const Fact &fact : facts)
        EXPECT_EQ(f.text(fact.sql), QString::fromLatin1(fact.expected)) << fact.what;
}

// A small company takes a tenth of its equal share; the rest goes to the next
// company in the list (2 to 3), so the others, company 1 among them, keep theirs.
TEST(DemoData, ASmallCompanyTakesATenthOfItsShare)
{
    QTemporaryDir dir;
    hostdb::DemoOptions options{6000, 1, QDate(2026, 11, 30)};
    const GeneratedFile equal(generate(dir, QStringLiteral("equal.db"), options));
    // Both files share all other options, so the equal file serves as the yardstick for the small
    // one.
    options.smallCompany = 2;
    const GeneratedFile small(generate(dir, QStringLiteral("small.db"), options));
    // An error text converts to 0, which lies outside every range checked below, so a broken query
    // cannot pass.
    auto orders = [](const GeneratedFile &f, int company) {
        const QByteArray sql = "select count(*) from norda_ven__pedido where codigo_empresa = " + QByteArray::number(company);
        return f.text(sql.constData()).toInt();
    };
    // An equal share is about 600 orders. Company 2 keeps 60 of them and the 540 it gives up go to
    // company 3: 600 + 540 = 1140. The tolerances leave room for uneven draws but still tell the
    // cases apart: 30 to 90 here is far from 600.
    EXPECT_NEAR(orders(small, 2), 60, 30);      // 1% of 6000
    EXPECT_NEAR(orders(small, 3), 1140, 120);   // its own 10% and 9%
    EXPECT_NEAR(orders(small, 1), orders(equal, 1), 100);
    EXPECT_NEAR(orders(equal, 2), 600, 100);
}

TEST(DemoData, CommandLineToolWritesTheFileAndItsCounts)
{
    QTemporaryDir dir;
    // With the variable unset the path becomes /bin/ven111-demo-db, so the test is normally
    // skipped rather than failed.
    const QString tool = qEnvironmentVariable("NORDA_BUILD_DIR") + QStringLiteral("/bin/ven111-demo-db");
    if (!QFile::exists(tool))
        GTEST_SKIP() << "tool not built: " << tool.toStdString();
    const QString out = dir.filePath(QStringLiteral("cli.db"));
    QProcess p;
    p.start(tool, {QStringLiteral("--out"), out, QStringLiteral("--orders"), QStringLiteral("50"),
                   QStringLiteral("--seed"), QStringLiteral("3"), QStringLiteral("--end-date"), QStringLiteral("31/01/2026")});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QString printed = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(printed.contains(QStringLiteral("norda_ven.pedido"))) << printed.toStdString();
    // The option is day first, the stored text year first. The bound is midnight of the end date,
    // so a movement later on that day would fail, as would a file without movements, where max is
    // null.
    EXPECT_EQ(GeneratedFile(out).text("select max(data) <= '2026-01-31 00:00:00' from norda_fin__conta_corrente_agente"),
              QStringLiteral("1"));

    // A year-first date is refused with exit code 2. The same QProcess can be started again only
    // because the previous run has finished.
    p.start(tool, {QStringLiteral("--out"), out, QStringLiteral("--end-date"), QStringLiteral("2026-01-31")});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 2);

    // An empty file name is refused as such, not as a missing table.
    p.start(tool, {QStringLiteral("--out"), QString()});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 2);
    // The whole output is compared, newline included, so any additional message on standard error
    // fails the test.
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardError()),
              QStringLiteral("ven111-demo-db: --out needs a file name\n"));
}

} // namespace
