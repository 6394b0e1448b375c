#pragma once
#include <QString>
#include <gtest/gtest.h>
#include <testsupport/both_backends.h>
#include <testsupport/host_database.h>

// A temporary host database (schema and a small demo data set) with a table
// of goods whose names hold the characters a search must take literally, on
// either backend; the one in use is connected as "Data_Base" for the
// lookups' queries.
//   norda.item_teste (codigo, nome, ativo): see lookupdatabase.cpp for the rows;
//   norda.itens_ativos_e_inativos: its first twelve rows, all columns.
class LookupDatabase {
public:
    // extraRows: further goods "Item 000001", ... to make the result large.
    LookupDatabase(testsupport::Backend backend, int extraRows);
    ~LookupDatabase();

    db::Connection &connection() const { return m_host.connection(); }
    testsupport::Backend backend() const { return m_host.backend(); }
    // The goods table goes away under another name (true) and comes back.
    void hideItems(bool hidden);

    // The process's database on that backend (3000 extra rows), made on first
    // use and kept, now "Data_Base".
    static LookupDatabase &shared(testsupport::Backend backend = testsupport::Backend::Sqlite);

private:
    testsupport::HostDatabase m_host;
};

// Lookup tests on both backends: SetUp makes the parameter's database the
// one in use (skipped on PostgreSQL when the run has no server).
class OnLookupDatabase : public ::testing::TestWithParam<testsupport::Backend> {
protected:
    void SetUp() override;
    LookupDatabase &database() const { return LookupDatabase::shared(GetParam()); }
};

// The goods rows by code, for expectations.
namespace items {
constexpr int alcatraBovina = 1, alcatraSuina = 2, alcatraFrango = 3, costelaOuro = 4,
              desconto50 = 5, loteUnderscore = 6, cupimDrop = 7, maminhaComment = 8,
              patinhoBlockComment = 9, musculoColon = 10, loteSpace = 11, desconto500 = 12;
constexpr int count = 12;
constexpr int active = 10;   // rows 3 and 8 are inactive
} // namespace items
