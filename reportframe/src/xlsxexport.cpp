/*
 * Writes a query to a named sheet with cell types taken from the field types, optionally followed
 * by empty sheets. The field titles go to row 0 before the records are read, so a query without
 * records still gets them; record n, counted from 0, lands on row n + 1. Nothing reaches the final
 * path until close(), and the result is the number of records.
 */
#include "reportframe/xlsxexport.h"
#include "queryrows.h"
#include "xlsxbook.h"

#include "db/query.h"

#include <vector>

namespace reportframe {

XlsxExport::XlsxExport(QString sheetName) : m_sheetName(std::move(sheetName))
{
}

void XlsxExport::setEmptySheetsAfter(int count)
{
    m_emptySheetsAfter = std::max(0, count);
}

void XlsxExport::setTempDir(const QString &path)
{
    m_tempDir = path;
}

int XlsxExport::write(db::Query &query, const QString &path) const
{
    XlsxBook book(path, m_tempDir);
    lxw_worksheet *sheet = book.addSheet(&m_sheetName);
    // Added before the first row is written; the data still goes to the sheet held in the pointer
    // above.
    for (int i = 0; i < m_emptySheetsAfter; ++i)
        book.addSheet(nullptr);

    const int columns = query.fieldCount();
    std::vector<db::FieldType> types;
    types.reserve(columns);
    for (int c = 0; c < columns; ++c) {
        book.writeText(sheet, 0, lxw_col_t(c), query.field(c).displayName());
        types.push_back(query.field(c).dataType());
    }

    const int rows = forEachQueryRow(query, [&](int row) {
        const auto target = lxw_row_t(row + 1);
        for (int c = 0; c < columns; ++c) {
            const db::Value value = query.valueAt(row, c);
            const auto col = lxw_col_t(c);
            switch (types[c]) {
            case db::FieldType::Float:
                book.writeNumber(sheet, target, col, value.asFloat());
                break;
            case db::FieldType::Integer:
                book.writeNumber(sheet, target, col, double(value.asInteger()));
                break;
            case db::FieldType::DateTime: {
                const QDateTime when = value.asDateTime();
                // A null date bypasses the range test and is left to writeDateTime; other dates
                // outside 1900 to 9999 go out as text.
                if (value.isNull() || XlsxBook::representable(when))
                    book.writeDateTime(sheet, target, col, when);
                else
                    book.writeText(sheet, target, col, value.displayText());
                break;
            }
            default:
                book.writeText(sheet, target, col, value.displayText());
            }
        }
    });
    book.close();
    return rows;
}

} // namespace reportframe
