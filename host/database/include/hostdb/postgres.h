#pragma once
#include "hostdb/demo_data.h"

#include <QString>
#include <optional>

// The host database on a PostgreSQL 15 server: the same objects as the
// embedded file (schemas norda, norda_fin, norda_ven, norda_fis, norda_rh),
// the host routines in PL/pgSQL, the role NORDA_USER and the database layer's
// Oracle functions (schema ora). Works with libpq alone, before any
// database-layer session exists.
namespace hostdb {

// Creates the host database's objects in the database that connectString
// names, replacing those of an earlier run (its schemas are dropped), and,
// with demo options, fills it with the same data as generateDemoData (bulk
// COPY; keys, indexes and triggers after the load). One transaction.
// Throws std::runtime_error with the server's message.
DemoCounts createPostgresDatabase(const QString &connectString, const std::optional<DemoOptions> &demo);

} // namespace hostdb
