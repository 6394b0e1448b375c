/*
 * Builds a formatted workbook with one sheet per query: bold captions, typed cells, a filter, an
 * optional total line and fitted widths. Each sheet is written top to bottom in one pass, which
 * also adds up the number columns and tracks the widest content, so the total line and the widths
 * can follow without reading the query again. The column list made at the start ties each sheet
 * column to its definition, its field in the query and its format, and these steps share it.
 */
#include "reportframe/xlsxtableexport.h"
#include "queryrows.h"
#include "xlsxbook.h"

#include "db/query.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace reportframe {

namespace {

constexpr double kMinWidth = 6, kMaxWidth = 60, kPadding = 2;   // character units
constexpr double kBoldWidening = 1.1;                            // bold captions run wider

enum class CellKind { Number, Date, Text };

// A number format settles it: a column that has one is written as a number whatever its field
// type.
CellKind kindOf(const XlsxColumn &column, db::FieldType type)
{
    if (type == db::FieldType::Float || type == db::FieldType::Integer || !column.numberFormat.isEmpty())
        return CellKind::Number;
    return type == db::FieldType::DateTime ? CellKind::Date : CellKind::Text;
}

// Decimals a format code shows: the zeros after its decimal point.
int decimalsOf(const QString &numberFormat)
{
    // "#,##0.00" gives 2, "0.0#" gives 1 because counting stops at the first character that is not
    // 0, and "0" gives 0.
    const qsizetype point = numberFormat.indexOf(u'.');
    if (point < 0)
        return 0;
    int zeros = 0;
    while (point + 1 + zeros < numberFormat.size() && numberFormat[point + 1 + zeros] == u'0')
        ++zeros;
    return zeros;
}

// Characters a number takes as the spreadsheet shows it (grouped, fixed decimals).
qsizetype shownLength(double value, const QString &numberFormat)
{
    // English grouping matches the comma and point of the format codes: 1234.5 takes 8 characters
    // under "#,##0.00" (1,234.50) and 7 under "0.00" (1234.50).
    static const QLocale grouped(QLocale::English);
    if (numberFormat.isEmpty())
        return QString::number(value, 'g', 15).size();
    const QString text = grouped.toString(value, 'f', decimalsOf(numberFormat));
    return numberFormat.contains(u',') ? text.size() : QString(text).remove(u',').size();
}

struct Column {
    // Points into the sheet's column list, which has to outlive this.
    const XlsxColumn *def;
    int index;          // in the query
    CellKind kind;
    // Null for columns that are not numbers.
    lxw_format *format;
    double width;       // character units
};

// The total line sits right under the rows, outside the filter's range, so
// sorting or filtering the rows leaves it where it is.
void writeTotalLine(XlsxBook &book, lxw_worksheet *target, lxw_row_t line, const XlsxTotalLine &total,
                    const XlsxTotalLine::Sums &sums, std::vector<Column> &columns)
{
    const auto columnOf = [&columns](const QString &field) {
        return std::find_if(columns.begin(), columns.end(), [&](const Column &c) { return c.def->field == field; });
    };
    const auto writeBold = [&](const QString &field, std::optional<double> value) {
        const auto column = columnOf(field);
        // A total for a field that is not on the sheet, or a computation without a result, leaves
        // no cell.
        if (column == columns.end() || !value)
            return;
        book.writeNumber(target, line, lxw_col_t(column - columns.begin()), *value,
                         book.format(column->def->numberFormat, true));
        column->width = std::max(column->width, double(shownLength(*value, column->def->numberFormat)) * kBoldWidening);
    };
    for (const QString &field : total.summedFields)
        writeBold(field, sums.value(field));
    // The computations get the sums of the number columns, even of those not listed in
    // summedFields.
    for (const auto &[field, compute] : total.computedFields)
        writeBold(field, compute(sums));
    if (const auto column = columnOf(total.captionField); column != columns.end()) {
        book.writeText(target, line, lxw_col_t(column - columns.begin()), total.caption, book.format({}, true));
        column->width = std::max(column->width, total.caption.size() * kBoldWidening);
    }
}

int writeSheet(XlsxBook &book, const XlsxSheet &sheet)
{
    lxw_worksheet *target = book.addSheet(&sheet.name);
    db::Query &query = *sheet.query;
    std::vector<Column> columns;
    lxw_format *header = book.format({}, true);
    for (const XlsxColumn &c : sheet.columns) {
        db::Field &field = query.fieldByName(c.field);
        const CellKind kind = kindOf(c, field.dataType());
        lxw_format *format = kind == CellKind::Number ? book.format(c.numberFormat) : nullptr;
        const auto col = lxw_col_t(columns.size());
        book.writeText(target, 0, col, c.caption, header);
        columns.push_back({&c, field.index(), kind, format, c.caption.size() * kBoldWidening});
    }

    XlsxTotalLine::Sums sums;
    const int rows = forEachQueryRow(query, [&](int row) {
        const auto line = lxw_row_t(row + 1);
        for (std::size_t i = 0; i < columns.size(); ++i) {
            Column &c = columns[i];
            const db::Value value = query.valueAt(row, c.index);
            // A null leaves the cell empty and counts neither in the sum nor in the width.
            if (value.isNull())
                continue;
            const auto col = lxw_col_t(i);
            switch (c.kind) {
            case CellKind::Number: {
                const double number = value.asFloat();
                book.writeNumber(target, line, col, number, c.format);
                // writeNumber puts an infinity or NaN out as text; adding it would spoil the whole
                // sum.
                if (std::isfinite(number))
                    sums[c.def->field] += number;
                c.width = std::max(c.width, double(shownLength(number, c.def->numberFormat)));
                break;
            }
            case CellKind::Date: {
                const QDateTime when = value.asDateTime();
                if (XlsxBook::representable(when)) {
                    book.writeDateTime(target, line, col, when);
                    // The lengths of dd/mm/yyyy and dd/mm/yyyy hh:mm:ss.
                    c.width = std::max(c.width, when.time() == QTime(0, 0) ? 10.0 : 19.0);
                    break;
                }
                // A date the spreadsheet cannot show is written as text.
                [[fallthrough]];
            }
            case CellKind::Text: {
                const QString text = value.displayText();
                book.writeText(target, line, col, text);
                c.width = std::max(c.width, double(text.size()));
                break;
            }
            }
        }
    });
    // Rows are written in order (constant memory): the filter's range ends
    // before the total line is written.
    if (!columns.empty())
        book.freezeHeaderWithFilter(target, lxw_row_t(rows), lxw_col_t(columns.size() - 1));
    // With 3 records the header is row 0, the records are rows 1 to 3 and the total goes to row 4.
    if (sheet.total)
        writeTotalLine(book, target, lxw_row_t(rows + 1), *sheet.total, sums, columns);
    // Done after the total line, which may widen a column. A width of 3 plus the padding is raised
    // to 6, and one of 70 is held to 60.
    for (std::size_t i = 0; i < columns.size(); ++i)
        book.setColumnWidth(target, lxw_col_t(i), std::clamp(columns[i].width + kPadding, kMinWidth, kMaxWidth));
    book.printAsTable(target);
    return rows;
}

} // namespace

void XlsxTableExport::setTempDir(const QString &path)
{
    m_tempDir = path;
}

std::vector<int> XlsxTableExport::write(const std::vector<XlsxSheet> &sheets, const QString &path) const
{
    XlsxBook book(path, m_tempDir);
    // Record counts in sheet order, header and total lines not included.
    std::vector<int> rows;
    for (const XlsxSheet &sheet : sheets)
        rows.push_back(writeSheet(book, sheet));
    book.close();
    return rows;
}

} // namespace reportframe
