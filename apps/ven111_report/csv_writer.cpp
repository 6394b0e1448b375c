#include "csv_writer.h"

#include "query_rows.h"

#include <QSaveFile>
#include <charconv>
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
        return quoted(value.asString());
    }
}

} // namespace

int writeQueryCsv(db::Query &query, const QString &path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error(QStringLiteral("Não foi possível gravar %1: %2").arg(path, file.errorString()).toStdString());

    const int columns = query.fieldCount();
    QByteArray line;
    for (int c = 0; c < columns; ++c) {
        if (c)
            line += ',';
        line += quoted(query.field(c).fieldName());
    }
    file.write(line + '\n');

    const int rows = forEachRow(query, [&](int row) {
        line.clear();
        for (int c = 0; c < columns; ++c) {
            if (c)
                line += ',';
            line += cellText(query.valueAt(row, c));
        }
        file.write(line + '\n');
    });
    if (!file.commit())
        throw std::runtime_error(QStringLiteral("Não foi possível gravar %1: %2").arg(path, file.errorString()).toStdString());
    return rows;
}
