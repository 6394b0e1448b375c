/*
 * Exports a query to a single sheet, choosing each cell's type from the value's text and not from
 * the field's declared type: a number if it reads as one, else a date, else text. Rows are written
 * in order while the column widths are gathered on the side and applied at the end. A query
 * without records gives a sheet with no titles, and the file reaches its path only when close()
 * succeeds.
 */
#include "reportframe/xlsxcontentexport.h"
#include "queryrows.h"
#include "xlsxbook.h"

#include "db/query.h"
#include "ui/dateformat.h"

#include <QLocale>

#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace reportframe {

namespace {

// The spreadsheet's width of a column nobody has set (character units).
constexpr double defaultColumnWidth = 8.43;

std::optional<double> localeNumber(const QString &text)
{
    QLocale locale;
    // Otherwise, where the point groups thousands, "1.234" would be taken for 1234 instead of
    // being turned down here.
    locale.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = locale.toDouble(text.trimmed(), &ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

std::optional<QDateTime> shortDate(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (const QDate date = ui::parseShortDate(trimmed); date.isValid())
        return QDateTime(date, QTime(0, 0));
    const QDateTime withTime = QDateTime::fromString(trimmed, u"dd/MM/yyyy hh:mm:ss"_s);
    return withTime.isValid() ? std::optional<QDateTime>(withTime) : std::nullopt;
}

} // namespace

XlsxContentExport::XlsxContentExport(int columnCount) : m_columnCount(columnCount)
{
}

void XlsxContentExport::setTempDir(const QString &path)
{
    m_tempDir = path;
}

int XlsxContentExport::columnsFor(int fieldCount) const
{
    // Zero or less means every field; asking for 5 columns of a 3-field query gives 3.
    return m_columnCount <= 0 ? fieldCount : std::min(m_columnCount, fieldCount);
}

int XlsxContentExport::write(db::Query &query, const QString &path) const
{
    XlsxBook book(path, m_tempDir);
    lxw_worksheet *sheet = book.addSheet(nullptr);
    const int columns = columnsFor(query.fieldCount());
    std::vector<double> widths(columns, defaultColumnWidth);
    // The extra is added only when the bare length exceeds the width: 8 characters keep 8.43, 9
    // with an extra of 10 give 19, and a later text of 15 changes nothing.
    auto grow = [&](int c, qsizetype length, int extra) {
        if (widths[c] < double(length))
            widths[c] = double(length + extra);
    };

    const int rows = forEachQueryRow(query, [&](int row) {
        // The titles go out with the first record (rows are written in order).
        for (int c = 0; row == 0 && c < columns; ++c) {
            const QString &name = query.field(c).displayName();
            grow(c, name.length(), 3);
            book.writeText(sheet, 0, lxw_col_t(c), name);
        }
        for (int c = 0; c < columns; ++c) {
            const auto col = lxw_col_t(c);
            const db::Value value = query.valueAt(row, c);
            const QString text = value.asString();
            if (!value.isNull())
                grow(c, text.length(), 10);
            const auto target = lxw_row_t(row + 1);
            if (localeNumber(text)) {
                book.writeNumber(sheet, target, col, value.asFloat());
            } else if (const auto date = shortDate(text); date && XlsxBook::representable(*date)) {
                // A date-time field keeps its own value; for other fields the date read from the
                // text is used.
                book.writeDateTime(sheet, target, col,
                                   value.dataType() == db::FieldType::DateTime ? value.asDateTime() : *date);
            } else {
                book.writeText(sheet, target, col, text);
            }
        }
    });
    for (int c = 0; c < columns; ++c) {
        if (widths[c] != defaultColumnWidth)
            book.setColumnWidth(sheet, lxw_col_t(c), widths[c]);
    }
    book.close();
    return rows;
}

} // namespace reportframe
