#pragma once
#include <QString>

namespace db { class Query; }

namespace reportframe {

// Writes the rows of an open query to an Excel 2007 workbook, without any
// window: the report sheet first (row 0 the fields' display names, then one
// row per record in query order, column i field i), then a number of empty
// sheets. Cells are typed by field type:
//   Float    -> number        Integer -> number (integer value)
//   DateTime -> date-time number shown "dd/mm/yyyy" (with " hh:mm:ss" when
//               it has a time of day)
//   others   -> the field's display text.
// A null number is 0, a null date the zero date-time (serial 0), a null text
// an empty cell. A date before 1900, which the spreadsheet cannot show, and an
// infinite number are written as their display text.
//
//   reportframe::XlsxExport xlsx(u"VEN111"_s);
//   xlsx.setEmptySheetsAfter(0);
//   int rows = xlsx.write(query, path);   // throws reportframe::XlsxExportError
class XlsxExport {
public:
    explicit XlsxExport(QString sheetName = QStringLiteral("Relatório"));

    // Empty sheets after the report sheet, named by the writer ("Sheet2", ...). Default 1.
    void setEmptySheetsAfter(int count);
    // Folder for the rows while they are written (constant memory); default
    // the system's temporary folder.
    void setTempDir(const QString &path);

    // Writes every row of the query (fetching the rest; the query's current
    // record does not move) and returns the number of records written. An
    // existing file is replaced. On failure throws XlsxExportError and writes
    // no file (an existing one stays as it was).
    int write(db::Query &query, const QString &path) const;

private:
    QString m_sheetName;
    QString m_tempDir;
    int m_emptySheetsAfter = 1;
};

} // namespace reportframe
