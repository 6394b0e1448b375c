/*
 * Streams a query into a new workbook through libxlsxwriter. The header takes row 0, then
 * forEachRow hands over the query's rows in ascending order, each cell is written by its field
 * type, and closing the workbook finishes the file. That ascending order must stay, since
 * constant-memory mode flushes a row once a later one begins and cannot return to it.
 */
#include "xlsx_writer.h"
#include "query_rows.h"

#include <QDateTime>
#include <stdexcept>
#include <xlsxwriter.h>

namespace {

[[noreturn]] void fail(const QString &path, lxw_error error)
{
    throw std::runtime_error(QStringLiteral("Não foi possível gravar %1: %2")
                                 .arg(path, QString::fromUtf8(lxw_strerror(error)))
                                 .toStdString());
}

// Fractions of a second are dropped: 10:20:30.750 becomes 30.0 seconds.
lxw_datetime toLxw(const QDateTime &value)
{
    const QDate d = value.date();
    const QTime t = value.time();
    return lxw_datetime{d.year(), d.month(), d.day(), t.hour(), t.minute(), double(t.second())};
}

} // namespace

int writeQueryXlsx(db::Query &query, const QString &path, const QString &sheetName)
{
    const QByteArray file = path.toUtf8();
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;   // rows go out in order: memory stays flat
    lxw_workbook *workbook = workbook_new_opt(file.constData(), &options);
    if (!workbook)
        fail(path, LXW_ERROR_CREATING_XLSX_FILE);
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, sheetName.toUtf8().constData());
    lxw_format *bold = workbook_add_format(workbook);
    format_set_bold(bold);
    lxw_format *dateFormat = workbook_add_format(workbook);
    format_set_num_format(dateFormat, "dd/mm/yyyy");

    const int columns = query.fieldCount();
    for (int c = 0; c < columns; ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c), query.field(c).fieldName().toUtf8().constData(), bold);

    const int rows = forEachRow(query, [&](int row) {
        // Shifted by one past the header: query row 0 lands on sheet row 1.
        const lxw_row_t target = lxw_row_t(row + 1);
        for (int c = 0; c < columns; ++c) {
            const db::Value value = query.valueAt(row, c);
            if (value.isNull())
                continue;
            switch (value.dataType()) {
            case db::FieldType::Integer:
            case db::FieldType::Float:
                worksheet_write_number(sheet, target, lxw_col_t(c), value.asFloat(), nullptr);
                break;
            case db::FieldType::DateTime: {
                lxw_datetime when = toLxw(value.asDateTime());
                worksheet_write_datetime(sheet, target, lxw_col_t(c), &when, dateFormat);
                break;
            }
            default:
                worksheet_write_string(sheet, target, lxw_col_t(c), value.asString().toUtf8().constData(), nullptr);
            }
        }
    });
    // Closing assembles the file and frees the workbook even when it fails, so the error shows up
    // here and neither the workbook nor its sheets and formats may be used afterwards.
    const lxw_error error = workbook_close(workbook);
    if (error != LXW_NO_ERROR)
        fail(path, error);
    return rows;
}
