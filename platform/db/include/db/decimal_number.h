#pragma once
#include "db/export.h"

namespace db {

// A database number is a decimal of at most 15 significant digits, on every
// backend: SQLite's binary arithmetic (sums, products) adds noise beyond them
// (354911.21 summed reads 354911.2100000001), PostgreSQL's numeric division
// carries 20 digits; no export or report should show either. Also for numbers
// computed from a result's values outside the database.
NORDADB_API double decimalNumber(double value);

} // namespace db
