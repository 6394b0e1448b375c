#pragma once
#include <QString>

namespace ven111 { class CommissionQueries; }

// The report's rows and its summary as a workbook for reading: the report's
// column captions and number formats, the rows on sheet "VEN111" and the
// summary per price table on sheet "Resumo". Throws
// reportframe::XlsxExportError and writes no file when it cannot be written.
void writeReportWorkbook(ven111::CommissionQueries &queries, const QString &path);
