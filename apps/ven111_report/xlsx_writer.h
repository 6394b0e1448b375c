#pragma once
#include <QString>

namespace db { class Query; }

// Writes every row of an open query to a one-sheet Excel 2007 workbook: a
// header row with the column names, numbers as numbers, dates as dates
// (dd/mm/yyyy), nulls as empty cells. Throws std::runtime_error when the file
// cannot be written. Returns the number of rows written.
int writeQueryXlsx(db::Query &query, const QString &path, const QString &sheetName);
