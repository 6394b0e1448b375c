#pragma once
#include <QHash>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace db { class Query; }

namespace reportframe {

// A column of a sheet for reading: a field of the query under a caption, in
// a number format of the spreadsheet ("#,##0.00"). Without a format a
// number field shows as the spreadsheet's general number, a date field as
// "dd/mm/yyyy" and any other field as its display text.
struct XlsxColumn {
    QString field;
    QString caption;
    QString numberFormat;
};

// A bold line under the rows: a caption in one column, the sums of some
// columns and values computed from those sums (none: an empty cell).
struct XlsxTotalLine {
    using Sums = QHash<QString, double>;   // by field
    QString caption;
    QString captionField;
    std::vector<QString> summedFields;
    std::vector<std::pair<QString, std::function<std::optional<double>(const Sums &)>>> computedFields;
};

struct XlsxSheet {
    QString name;
    db::Query *query = nullptr;   // open
    std::vector<XlsxColumn> columns;
    std::optional<XlsxTotalLine> total;
};

// Writes open queries to a workbook made for people to read, one sheet each:
// the captions in a bold header row that stays in view and carries filter
// buttons, numbers as numbers in their formats (a null number is an empty
// cell), every column as wide as its widest caption or value, and an optional
// total line under the rows. Printed, a sheet is landscape, one page wide,
// with the header row on every page.
//
//   reportframe::XlsxTableExport().write({{u"Resumo"_s, &query, {{u"VALOR"_s, u"Valor"_s, u"#,##0.00"_s}}}}, path);
class XlsxTableExport {
public:
    // Folder for the rows while they are written; default the system's temporary folder.
    void setTempDir(const QString &path);

    // Writes every row of each query (its current record does not move) and
    // returns the rows written per sheet. Replaces an existing file. Throws
    // XlsxExportError (an unknown field: db::Error) and writes no file on failure.
    std::vector<int> write(const std::vector<XlsxSheet> &sheets, const QString &path) const;

private:
    QString m_tempDir;
};

} // namespace reportframe
