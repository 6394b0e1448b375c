#pragma once
#include <QDateTime>
#include <QString>

#include "files/atomicfile.h"

#include <map>
#include <utility>
#include <xlsxwriter.h>

namespace reportframe {

// One libxlsxwriter workbook in constant-memory mode (rows must go out in
// order): the sheets, the two date formats, error checks that throw
// XlsxExportError. The file is written by close(), beside its final name,
// and moved into place only when whole; a book destroyed before that, or a
// failed close, leaves the previous file as it was.
class XlsxBook {
public:
    XlsxBook(const QString &path, const QString &tempDir);
    ~XlsxBook();
    XlsxBook(const XlsxBook &) = delete;
    XlsxBook &operator=(const XlsxBook &) = delete;

    // nullptr name: the writer's default ("Sheet2", ...).
    lxw_worksheet *addSheet(const QString *name);

    // A cell format of the book: a number format code ("#,##0.00"; empty:
    // general) and the weight, made once per combination.
    lxw_format *format(const QString &numberFormat, bool bold = false);

    void writeText(lxw_worksheet *sheet, lxw_row_t row, lxw_col_t col, const QString &text,
                   lxw_format *format = nullptr);
    void writeNumber(lxw_worksheet *sheet, lxw_row_t row, lxw_col_t col, double value,
                     lxw_format *format = nullptr);
    // Shown as a date, or as a date and time when the value has a time of day.
    // An invalid value writes the zero date-time (serial 0).
    void writeDateTime(lxw_worksheet *sheet, lxw_row_t row, lxw_col_t col, const QDateTime &value);
    void setColumnWidth(lxw_worksheet *sheet, lxw_col_t col, double width);
    // The first row stays in view, with filter buttons over rows 0..lastRow.
    void freezeHeaderWithFilter(lxw_worksheet *sheet, lxw_row_t lastRow, lxw_col_t lastCol);
    // Printing: landscape, every column on one page's width, the header row
    // repeated at the top of each page.
    void printAsTable(lxw_worksheet *sheet);

    void close();

    // Days since 30/12/1899 with the time of day as the fraction, as the
    // spreadsheet counts them from 01/03/1900 on (before that it counts a
    // 29/02/1900 that never was).
    static double serial(const QDateTime &value);
    // Dates the spreadsheet can show: from 01/01/1900.
    static bool representable(const QDateTime &value);

private:
    void check(lxw_error error, lxw_row_t row, lxw_col_t col) const;

    QString m_path;
    files::AtomicFile m_file;
    QByteArray m_tempDir;
    lxw_workbook *m_book = nullptr;
    lxw_format *m_date = nullptr;
    lxw_format *m_dateTime = nullptr;
    std::map<std::pair<QString, bool>, lxw_format *> m_formats;
};

} // namespace reportframe
