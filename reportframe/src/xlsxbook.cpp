/*
 * Wraps one workbook of the spreadsheet library and turns its error codes into exceptions with a
 * readable message. The constructor opens the book on a temporary path and makes the two date
 * formats, callers then add sheets and write cells from the top row down, and close() finishes the
 * book and commits the file. The sheet and format pointers handed out belong to the workbook and
 * die with it, at close() or in the destructor.
 */
#include "xlsxbook.h"
#include "reportframe/xlsxexporterror.h"

#include <QFile>
#include <QLocale>

#include <cmath>

using namespace Qt::StringLiterals;

namespace reportframe {

namespace {

constexpr qint64 msecsPerDay = 86400000;

} // namespace

// A function try block, because m_file may throw while the members are being set up, before the
// body starts. The handler uses the path parameter, as the members are already gone there.
XlsxBook::XlsxBook(const QString &path, const QString &tempDir)
try : m_path(path), m_file(path), m_tempDir(tempDir.toLocal8Bit())
{
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    // The pointer is into m_tempDir, a member that lives as long as the book; null leaves the
    // directory to the library.
    options.tmpdir = m_tempDir.isEmpty() ? nullptr : m_tempDir.data();
    m_book = workbook_new_opt(QFile::encodeName(m_file.tempPath()).constData(), &options);
    if (!m_book)
        throw XlsxExportError(u"Não foi possível criar a planilha %1"_s.arg(path));
    m_date = workbook_add_format(m_book);
    format_set_num_format(m_date, "dd/mm/yyyy");
    m_dateTime = workbook_add_format(m_book);
    format_set_num_format(m_dateTime, "dd/mm/yyyy hh:mm:ss");
} catch (const files::WriteError &error) {
    throw XlsxExportError(u"Não foi possível criar a planilha %1: %2"_s.arg(path, error.reason()));
}

XlsxBook::~XlsxBook()
{
    if (m_book)
        lxw_workbook_free(m_book);
}

lxw_worksheet *XlsxBook::addSheet(const QString *name)
{
    const QByteArray utf8 = name ? name->toUtf8() : QByteArray();
    lxw_worksheet *sheet = workbook_add_worksheet(m_book, name ? utf8.constData() : nullptr);
    if (!sheet)
        throw XlsxExportError(u"Nome de planilha inválido: %1"_s.arg(name ? *name : QString()));
    return sheet;
}

lxw_format *XlsxBook::format(const QString &numberFormat, bool bold)
{
    // The first request for a pair inserts a null entry, and the reference fills it in place;
    // later requests get the same pointer.
    lxw_format *&made = m_formats[{numberFormat, bold}];
    if (!made) {
        made = workbook_add_format(m_book);
        if (!numberFormat.isEmpty())
            format_set_num_format(made, numberFormat.toUtf8().constData());
        if (bold)
            format_set_bold(made);
    }
    return made;
}

void XlsxBook::writeText(lxw_worksheet *sheet, lxw_row_t row, lxw_col_t col, const QString &text,
                         lxw_format *format)
{
    if (text.isEmpty())
        return;   // an empty text is an empty cell
    check(worksheet_write_string(sheet, row, col, text.toUtf8().constData(), format), row, col);
}

void XlsxBook::writeNumber(lxw_worksheet *sheet, lxw_row_t row, lxw_col_t col, double value, lxw_format *format)
{
    // The file format has no infinity or NaN: the spreadsheet would refuse the file.
    if (!std::isfinite(value))
        return writeText(sheet, row, col, QLocale().toString(value));
    check(worksheet_write_number(sheet, row, col, value, format), row, col);
}

void XlsxBook::writeDateTime(lxw_worksheet *sheet, lxw_row_t row, lxw_col_t col, const QDateTime &value)
{
    // Midnight counts as having no time of day.
    const bool hasTime = value.isValid() && value.time() != QTime(0, 0);
    check(worksheet_write_number(sheet, row, col, serial(value), hasTime ? m_dateTime : m_date), row, col);
}

void XlsxBook::setColumnWidth(lxw_worksheet *sheet, lxw_col_t col, double width)
{
    check(worksheet_set_column(sheet, col, col, width, nullptr), 0, col);
}

void XlsxBook::freezeHeaderWithFilter(lxw_worksheet *sheet, lxw_row_t lastRow, lxw_col_t lastCol)
{
    worksheet_freeze_panes(sheet, 1, 0);
    check(worksheet_autofilter(sheet, 0, 0, lastRow, lastCol), lastRow, lastCol);
}

void XlsxBook::printAsTable(lxw_worksheet *sheet)
{
    worksheet_set_landscape(sheet);
    worksheet_fit_to_pages(sheet, 1, 0);   // 0: as many pages down as the rows need
    check(worksheet_repeat_rows(sheet, 0, 0), 0, 0);
}

void XlsxBook::close()
{
    lxw_workbook *book = m_book;
    m_book = nullptr;   // workbook_close frees it whatever the outcome
    const lxw_error error = workbook_close(book);
    if (error != LXW_NO_ERROR)
        throw XlsxExportError(u"Não foi possível gravar a planilha %1: %2"_s.arg(
            m_path, QString::fromUtf8(lxw_strerror(error))));
    try {
        m_file.commit();
    } catch (const files::WriteError &failure) {
        throw XlsxExportError(u"Não foi possível gravar a planilha %1: %2"_s.arg(m_path, failure.reason()));
    }
}

double XlsxBook::serial(const QDateTime &value)
{
    if (!value.isValid())
        return 0;
    static const QDate epoch(1899, 12, 30);
    static const QDate firstOfMarch1900(1900, 3, 1);
    // 01/03/1900 is 61 days after the epoch and is right as it stands. 28/02/1900 is 60 and
    // becomes 59, which leaves 60 to the day that never was.
    qint64 days = epoch.daysTo(value.date());
    if (value.date() < firstOfMarch1900)
        --days;
    // 18:00 is 64800000 of the 86400000 milliseconds, so it adds 0.75.
    return double(days) + double(value.time().msecsSinceStartOfDay()) / msecsPerDay;
}

bool XlsxBook::representable(const QDateTime &value)
{
    // An invalid value fails too, so this test alone can choose between a date cell and text.
    return value.isValid() && value.date().year() >= 1900 && value.date().year() <= 9999;
}

void XlsxBook::check(lxw_error error, lxw_row_t row, lxw_col_t col) const
{
    if (error == LXW_NO_ERROR)
        return;
    // Rows and columns count from 0 in the code and from 1 in the message: row 0, column 2 reads
    // as linha 1, coluna 3.
    throw XlsxExportError(u"Não foi possível gravar a célula (linha %1, coluna %2) da planilha %3: %4"_s.arg(
        QString::number(row + 1), QString::number(col + 1), m_path, QString::fromUtf8(lxw_strerror(error))));
}

} // namespace reportframe
