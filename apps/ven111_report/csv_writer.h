#pragma once
#include <QString>

namespace db { class Query; }

// Writes every row of an open query as CSV: UTF-8, comma-separated, a header
// with the column names as the query returns them, numbers with a decimal
// point and no thousands separators, empty fields for nulls, dates
// dd/mm/yyyy. Throws std::runtime_error when the file cannot be written.
// Returns the number of rows written.
int writeQueryCsv(db::Query &query, const QString &path);
