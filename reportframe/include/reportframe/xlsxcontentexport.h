#pragma once
#include <QString>

namespace db { class Query; }

namespace reportframe {

// Writes the first columns of an open query's rows to a one-sheet Excel 2007
// workbook, typing each cell by its content rather than by its field:
//   - a text that reads as a number under the locale (decimal separator, no
//     group separators) becomes that number (the text 123 becomes 123);
//   - else a text that reads as a date "dd/mm/yyyy" (or "dd/mm/yyyy
//     hh:mm:ss") becomes that date-time;
//   - else the text itself (an empty text for a null value).
// Row 1 holds the display names, written with the first record, so an empty
// query gives an empty sheet. Column widths (character units) only grow: to
// a display name's length + 3, to a non-null value's length + 10.
class XlsxContentExport {
public:
    // Columns written: columnCount fields from the first; 0 (or less) means
    // every field, more than the query has means every field.
    explicit XlsxContentExport(int columnCount = 0);

    void setTempDir(const QString &path);

    // Writes every row and returns the number of records written; replaces
    // an existing file. Throws XlsxExportError and writes no file on failure.
    int write(db::Query &query, const QString &path) const;

    // The columns written for a query of fieldCount fields.
    int columnsFor(int fieldCount) const;

private:
    int m_columnCount = 0;
    QString m_tempDir;
};

} // namespace reportframe
