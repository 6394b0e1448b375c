#pragma once
#include <QString>

struct sqlite3;

// The host database of the embedded backend: tables, views, indexes and the
// readable error texts, from schema.sql (built into norda_hostdb).
// These functions work on plain SQLite and need no database-layer session, so
// tools and fixtures can build a database file before anyone connects to it.
namespace hostdb {

// Creates a new database file at path and applies the schema. Fails when a
// file that is not empty exists there already. Throws std::runtime_error with SQLite's message.
void createDatabase(const QString &path);

// Applies the schema to an open, empty database.
void applySchema(sqlite3 *db);

// The schema as SQL text.
QString schemaSql();

} // namespace hostdb
