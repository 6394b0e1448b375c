#include "csv_writer.h"

#include "query_rows.h"

#include "files/atomicfile.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <stdexcept>

namespace {

// The number in its shortest form that reads back the same (the database
// layer hands out the decimal a number stands for), never in exponent form.
QByteArray numberText(double value)
{
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    return QByteArray(buffer, int(result.ptr - buffer));
}

QByteArray quoted(const QString &text)
{
    QByteArray bytes = text.toUtf8();
    if (bytes.contains(',') || bytes.contains('"') || bytes.contains('\n') || bytes.contains('\r')) {
        bytes.replace("\"", "\"\"");
        bytes = '"' + bytes + '"';
    }
    return bytes;
}

// A text a spreadsheet would take for a formula (=, +, -, @, or a tab or a
// carriage return before one) gets a leading apostrophe, so it stays text.
QByteArray textCell(const QString &text)
{
    static constexpr QChar formulaStarts[] = {u'=', u'+', u'-', u'@', u'\t', u'\r'};
    if (!text.isEmpty() && std::find(std::begin(formulaStarts), std::end(formulaStarts), text.front()) != std::end(formulaStarts))
        return quoted(u'\'' + text);
    return quoted(text);
}

QByteArray cellText(const db::Value &value)
{
    if (value.isNull())
        return {};
    switch (value.dataType()) {
    case db::FieldType::Integer:
        return QByteArray::number(value.asInteger());
    case db::FieldType::Float:
        return numberText(value.asFloat());
    case db::FieldType::DateTime:
        return value.asDateTime().toString(QStringLiteral("dd/MM/yyyy")).toUtf8();
    default:
        return textCell(value.asString());
    }
}

} // namespace

int writeQueryCsv(db::Query &query, const QString &path)
try {
    // Beside the final name until every row is on the disk: a failed run
    // keeps the previous file.
    files::AtomicFile file(path, files::AtomicFile::Streams::WriteInPlace);   // streamed: a pipe may take it
    QIODevice &out = file.device();

    const int columns = query.fieldCount();
    QByteArray line;
    for (int c = 0; c < columns; ++c) {
        if (c)
            line += ',';
        line += quoted(query.field(c).fieldName());
    }
    out.write(line + '\n');

    const int rows = forEachRow(query, [&](int row) {
        line.clear();
        for (int c = 0; c < columns; ++c) {
            if (c)
                line += ',';
            line += cellText(query.valueAt(row, c));
        }
        out.write(line + '\n');
    });
    file.commit();
    return rows;
} catch (const files::WriteError &error) {
    throw std::runtime_error(QStringLiteral("Não foi possível gravar %1: %2").arg(path, error.reason()).toStdString());
}
