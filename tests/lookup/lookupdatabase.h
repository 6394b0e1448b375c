#pragma once
#include <QString>
#include <testsupport/host_database.h>

// A temporary host database (schema and a small demo data set) with a table
// of goods whose names hold the characters a search must take literally,
// connected as "Data_Base" for the lookups' queries.
//   norda.item_teste (codigo, nome, ativo): see lookupdatabase.cpp for the rows;
//   norda.itens_ativos_e_inativos: its first twelve rows, all columns.
class LookupDatabase {
public:
    // extraRows: further goods "Item 000001", ... to make the result large.
    explicit LookupDatabase(int extraRows = 0);
    ~LookupDatabase();

    db::Connection &connection() const { return m_host.connection(); }
    // Runs plain SQLite statements on the file through the connection's handle.
    void exec(const QString &sql);

    static LookupDatabase &shared();

private:
    testsupport::HostDatabase m_host;
};

// The goods rows by code, for expectations.
namespace items {
constexpr int alcatraBovina = 1, alcatraSuina = 2, alcatraFrango = 3, costelaOuro = 4,
              desconto50 = 5, loteUnderscore = 6, cupimDrop = 7, maminhaComment = 8,
              patinhoBlockComment = 9, musculoColon = 10, loteSpace = 11, desconto500 = 12;
constexpr int count = 12;
constexpr int active = 10;   // rows 3 and 8 are inactive
} // namespace items
