#include "lookupdatabase.h"
#include <QApplication>
#include <QScopeGuard>
#include <db/connection.h>
#include <sqlite3.h>
#include <stdexcept>

using namespace Qt::StringLiterals;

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

void check(int rc, sqlite3 *db)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(sqlite3_errmsg(db));
}

void createItems(sqlite3 *db, int extraRows)
{
    check(sqlite3_exec(db,
                       "CREATE TABLE norda__item_teste (codigo INTEGER PRIMARY KEY, "
                       "nome VARCHAR2(60), ativo INTEGER NOT NULL);"
                       "BEGIN;",
                       nullptr, nullptr, nullptr),
          db);
    sqlite3_stmt *insert = nullptr;
    check(sqlite3_prepare_v2(db, "INSERT INTO norda__item_teste VALUES (?, ?, ?)", -1, &insert,
                             nullptr),
          db);
    auto add = [&](int codigo, const QString &nome, int ativo) {
        const QByteArray text = nome.toUtf8();
        sqlite3_bind_int(insert, 1, codigo);
        sqlite3_bind_text(insert, 2, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(insert, 3, ativo);
        check(sqlite3_step(insert), db);
        sqlite3_reset(insert);
    };
    for (const ItemRow &row : itemRows)
        add(row.codigo, QString::fromUtf16(row.nome), row.ativo);
    for (int i = 1; i <= extraRows; ++i)
        add(1000 + i, u"Item %1"_s.arg(i, 6, 10, QChar(u'0')), i % 2);
    sqlite3_finalize(insert);
    // A source whose name holds "ATIVO" inside another word.
    check(sqlite3_exec(db,
                       "CREATE VIEW norda__itens_ativos_e_inativos AS "
                       "SELECT codigo, nome, ativo FROM norda__item_teste WHERE codigo < 100;"
                       "COMMIT",
                       nullptr, nullptr, nullptr),
          db);
}

} // namespace

LookupDatabase::LookupDatabase(int extraRows)
{
    createItems(m_host.connection().sqliteHandle(), extraRows);
    m_host.database();   // "Data_Base" for the lookups' queries
}

LookupDatabase::~LookupDatabase() = default;

void LookupDatabase::exec(const QString &sql)
{
    connection().execute(sql);
}

LookupDatabase &LookupDatabase::shared()
{
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char name[] = "norda_lookup_test";
        static char *argv[] = {name, nullptr};
        new QApplication(argc, argv);
    }
    static LookupDatabase database(3000);
    return database;
}
