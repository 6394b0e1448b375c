/*
 * Prepares the parts of a statement test: the SQL text, its parameters, and comparable texts for
 * expected and fetched rows. Expected values and query fields end in the same textual form, so a
 * test can compare two string lists. For that, a fetched field is read according to the type of
 * the expected value in its column.
 */
#include "statement_case.h"

#include "db/query.h"
#include "testsupport/host_database.h"
#include "ven111/statements.h"

#include <QDateTime>
#include <QFile>
#include <stdexcept>

// Text without a leading "@" is the SQL itself. "@ven111:x" takes statement x from the report, and
// "@x" reads x.sql in HOSTDB_STATEMENTS_DIR.
QString statementText(const QString &sqlOrFile)
{
    if (!sqlOrFile.startsWith(u'@'))
        return sqlOrFile;
    // The report's statements are read from the report itself, not from copies.
    const QString ven111Prefix = QStringLiteral("@ven111:");
    // Must come before the file lookup, because this prefix also starts with "@".
    if (sqlOrFile.startsWith(ven111Prefix))
        return ven111::statementLines(sqlOrFile.mid(ven111Prefix.size())).join(u'\n');
    QFile file(QStringLiteral(HOSTDB_STATEMENTS_DIR "/%1.sql").arg(sqlOrFile.mid(1)));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("missing statement file " + file.fileName().toStdString());
    QString text = QString::fromUtf8(file.readAll());
    // Removes every newline at the end, but no other trailing whitespace.
    while (text.endsWith(u'\n'))
        text.chop(1);
    return text;
}

void bindCaseParams(db::Query &query, const std::vector<std::pair<QString, QVariant>> &params)
{
    for (const auto &[name, value] : params)
        testsupport::bindValue(query.paramByName(name), value);
}

namespace {

// Doubles get six decimals, so 2.5 becomes "2.500000" and smaller differences vanish. Date-times
// lose their milliseconds, and bytes become hex.
QString valueText(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QStringLiteral("<null>");
    switch (v.typeId()) {
    case QMetaType::Double:
        return QString::number(v.toDouble(), 'f', 6);
    case QMetaType::QDateTime:
        return v.toDateTime().toString(Qt::ISODate);
    case QMetaType::QByteArray:
        return QString::fromLatin1(v.toByteArray().toHex());
    default:
        return v.toString();
    }
}

} // namespace

QStringList expectedText(const std::vector<QVariant> &row)
{
    QStringList out;
    for (const QVariant &v : row)
        out << valueText(v);
    return out;
}

// Nulls are handled before the type is looked at. Without like, fields are read as strings.
QStringList rowText(db::Query &query, const std::vector<QVariant> *like)
{
    QStringList out;
    for (int c = 0; c < query.fieldCount(); ++c) {
        const db::Field &f = query.field(c);
        if (f.isNull()) {
            out << QStringLiteral("<null>");
            continue;
        }
        // A column beyond the end of like gets -1 and is read as a string, so surplus columns
        // still appear in the result and make the lists differ.
        const int kind = like && c < int(like->size()) ? (*like)[std::size_t(c)].typeId() : -1;
        if (kind == QMetaType::Double)
            out << valueText(f.asFloat());
        else if (kind == QMetaType::Int || kind == QMetaType::LongLong)
            out << QString::number(f.asInteger());
        else if (kind == QMetaType::QDateTime)
            out << valueText(f.asDateTime());
        else if (kind == QMetaType::QByteArray)
            out << valueText(f.asBytes());
        else
            out << f.asString();
    }
    return out;
}
