#pragma once
#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace db {
class Connection;
class Database;
}

// A temporary host database (schema and a small demo data set) with a table
// of goods whose names hold the characters a search must take literally,
// connected as "Data_Base" for the lookups' queries.
//   norda.item_teste (codigo, nome, ativo): see lookupdatabase.cpp for the rows.
class LookupDatabase {
public:
    // extraRows: further goods "Item 000001", ... to make the result large.
    explicit LookupDatabase(int extraRows = 0);
    ~LookupDatabase();

    db::Connection &connection() const { return *m_connection; }
    QString path() const;
    // Runs plain SQLite statements on the file through the connection's handle.
    void exec(const QString &sql);

    static LookupDatabase &shared();

private:
    QTemporaryDir m_dir;
    db::Connection *m_connection = nullptr;
    std::unique_ptr<db::Database> m_database;
};

// The goods rows by code, for expectations.
namespace items {
constexpr int alcatraBovina = 1, alcatraSuina = 2, alcatraFrango = 3, costelaOuro = 4,
              desconto50 = 5, loteUnderscore = 6, cupimDrop = 7, maminhaComment = 8,
              patinhoBlockComment = 9, musculoColon = 10, loteSpace = 11, desconto500 = 12;
constexpr int count = 12;
constexpr int active = 10;   // rows 3 and 8 are inactive
} // namespace items
