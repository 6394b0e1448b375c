#include "lookupdatabase.h"
#include <QApplication>
#include <QScopeGuard>
#include <db/connection.h>
#include <db/database.h>
#include <db/session.h>
#include <hostdb/demo_data.h>
#include <hostdb/schema.h>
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

void createItems(const QString &path, int extraRows)
{
    sqlite3 *db = nullptr;
    check(sqlite3_open(path.toUtf8().constData(), &db), db);
    const auto closeDb = qScopeGuard([db] { sqlite3_close(db); });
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
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
}

} // namespace

LookupDatabase::LookupDatabase(int extraRows)
{
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char name[] = "norda_lookup_test";
        static char *argv[] = {name, nullptr};
        new QApplication(argc, argv);
    }
    const QString file = path();
    hostdb::createDatabase(file);
    hostdb::DemoOptions demo;
    demo.orders = 50;
    hostdb::generateDemoData(file, demo);
    createItems(file, extraRows);
    m_connection = db::Session::defaultSession().openConnection(u"sqlite"_s, file, u"DEMO"_s);
    m_database = std::make_unique<db::Database>(u"Data_Base"_s);
    m_database->adoptHandle(m_connection);
}

LookupDatabase::~LookupDatabase()
{
    m_database.reset();
    db::Session::defaultSession().closeConnection(m_connection);
}

QString LookupDatabase::path() const
{
    return m_dir.filePath(u"lookup.db"_s);
}

void LookupDatabase::exec(const QString &sql)
{
    m_connection->execute(sql);
}

LookupDatabase &LookupDatabase::shared()
{
    static LookupDatabase database(3000);
    return database;
}
