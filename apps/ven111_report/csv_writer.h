#pragma once
#include <QString>

namespace db { class Query; }

// Writes every row of an open query as CSV: UTF-8, comma-separated, a header
// with the column names as the query returns them, numbers with a decimal
// point and no thousands separators, empty fields for nulls, dates
// dd/mm/yyyy; a text starting with =, +, -, @, a tab or a carriage return is
// written with a leading apostrophe, so a spreadsheet shows it as text and
// never runs it as a formula. The file is written beside its final name and
// moved into place when complete; throws std::runtime_error when it cannot
// be written, keeping the previous file.
// Returns the number of rows written.
int writeQueryCsv(db::Query &query, const QString &path);
