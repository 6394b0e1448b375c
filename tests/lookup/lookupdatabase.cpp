/*
 * Creates the goods table and view in each backend's own SQL, and keeps one filled database per
 * backend for the whole process. The constructor runs the generated script as owner; shared()
 * makes a database when it is first asked for and points the one "Data_Base" connection at it.
 * Tests share that data, so a test that hides the table must bring it back before the next one
 * looks for it.
 */
#include "lookupdatabase.h"
#include <QApplication>
#include <db/connection.h>
#include <db/database.h>
#include <db/session.h>
#include <map>
#include <memory>

using namespace Qt::StringLiterals;
using testsupport::Backend;

namespace {

struct ItemRow {
    int codigo;
    const char16_t *nome;
    int ativo;
};

// Quotes, wildcards, statement separators and comment markers: a search for
// any of them must find exactly the row that holds it.
const ItemRow itemRows[] = {
    {1, u"Alcatra Bovina", 1},
    {2, u"ALCATRA SUÍNA", 1},
    {3, u"alcatra de frango", 0},
    {4, u"Costela D'Ouro", 1},
    {5, u"Desconto 50% Picanha", 1},
    {6, u"Lote_7 Fraldinha", 1},
    {7, u"Cupim; DROP TABLE norda__item_teste", 1},
    {8, u"Maminha -- especial", 0},
    {9, u"Patinho /* marcado */", 1},
    {10, u"Músculo :codigo", 1},
    {11, u"Lote 7 Fraldinha", 1},
    {12, u"Desconto 500 Picanha", 1},
};

QString literal(const QString &text)
{
    return u'\'' + QString(text).replace(u"'"_s, u"''"_s) + u'\'';
}

// The same table and view on both backends, in each one's own SQL.
QString itemsSql(Backend backend, int extraRows)
{
    const bool server = backend == Backend::Postgres;
    QStringList values;
    // Each arg() also scans the text already inserted, so a name must not hold % followed by a
    // digit; in "50% Picanha" a space follows.
    for (const ItemRow &row : itemRows)
        values << u"(%1, %2, %3)"_s.arg(row.codigo).arg(literal(QString::fromUtf16(row.nome))).arg(row.ativo);
    const QString table = server ? u"norda.item_teste"_s : u"norda__item_teste"_s;
    const QString view = server ? u"norda.itens_ativos_e_inativos"_s : u"norda__itens_ativos_e_inativos"_s;
    QString sql = u"CREATE TABLE %1 (codigo INTEGER PRIMARY KEY, nome VARCHAR(60), ativo INTEGER NOT NULL);"_s.arg(table)
                  + u"INSERT INTO "_s + table + u" VALUES "_s + values.join(u", "_s) + u';';
    // Goods "Item 000001", ..., active every other one.
    const QString count = QString::number(extraRows);
    // The recursive query yields its first row even for a count of 0, hence the closing WHERE;
    // generate_series(1, 0) is already empty. For i = 42 both forms give code 1042, 'Item 000042'
    // and inactive.
    sql += server ? u"INSERT INTO "_s + table + u" SELECT 1000 + i, 'Item ' || lpad(i::text, 6, '0'), i % 2"
                                                  " FROM generate_series(1, "_s + count + u") i;"_s
                  : u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "_s + count
                        + u") INSERT INTO "_s + table + u" SELECT 1000 + i, 'Item ' || substr('00000' || i, -6), i % 2"
                                                       " FROM n WHERE "_s + count + u" > 0;"_s;
    // A source whose name holds "ATIVO" inside another word.
    sql += u"CREATE VIEW %1 AS SELECT codigo, nome, ativo FROM %2 WHERE codigo < 100;"_s.arg(view, table);
    if (server)
        sql += u"GRANT SELECT ON %1, %2 TO norda_user;"_s.arg(table, view);
    return sql;
}

std::map<Backend, std::unique_ptr<LookupDatabase>> &databases()
{
    static std::map<Backend, std::unique_ptr<LookupDatabase>> all;
    return all;
}

} // namespace

LookupDatabase::LookupDatabase(Backend backend, int extraRows)
    : m_host(testsupport::HostDatabase::Options{.backend = backend})
{
    m_host.executeAsOwner(itemsSql(backend, extraRows));
}

LookupDatabase::~LookupDatabase() = default;

void LookupDatabase::hideItems(bool hidden)
{
    const bool server = backend() == Backend::Postgres;
    const QString from = hidden ? u"item_teste"_s : u"item_fora"_s;
    const QString to = hidden ? u"item_fora"_s : u"item_teste"_s;
    // PostgreSQL takes the new name without a schema, while on SQLite norda__ is part of the name
    // itself and must be repeated.
    m_host.executeAsOwner(server ? u"ALTER TABLE norda.%1 RENAME TO %2"_s.arg(from, to)
                                 : u"ALTER TABLE norda__%1 RENAME TO norda__%2"_s.arg(from, to));
}

LookupDatabase &LookupDatabase::shared(Backend backend)
{
    if (!QCoreApplication::instance()) {
        // QApplication keeps using argc and argv, so they are static; the application itself is
        // never deleted.
        static int argc = 1;
        static char name[] = "norda_lookup_test";
        static char *argv[] = {name, nullptr};
        new QApplication(argc, argv);
    }
    db::Session::defaultSession();   // made first, so it outlives the databases
    auto &database = databases()[backend];
    if (!database)
        database = std::make_unique<LookupDatabase>(backend, 3000);
    // One "Data_Base" for the process, on the database in use.
    static db::Database alias(u"Data_Base"_s);
    // alias is built after the map and so destroyed before it, while the connections still exist.
    // The old handle is detached before another is adopted.
    if (alias.handle() != &database->connection()) {
        alias.detachHandle();
        alias.adoptHandle(&database->connection());
    }
    return *database;
}

void OnLookupDatabase::SetUp()
{
    // Must come first: shared() would otherwise try to create a database on a server that is not
    // there.
    NORDA_SKIP_WITHOUT_SERVER(GetParam());
    LookupDatabase::shared(GetParam());
}
