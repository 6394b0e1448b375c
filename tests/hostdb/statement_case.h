#pragma once
#include <QString>
#include <QStringList>
#include <QVariant>
#include <ostream>
#include <utility>
#include <vector>

namespace db {
class Query;
}

// One statement of the library run through the database layer on the host
// database: its text (or "@file" from statements/), bound parameters, and the
// rows or effect expected.
struct StatementCase {
    const char *name;
    QString sql;
    std::vector<std::pair<QString, QVariant>> params;   // double: Float, int: Integer, QString, QDate
    QStringList arrange;                                 // plain SQLite run before, on the same connection
    QStringList columns;                                 // expected field names (empty: not checked)
    std::vector<std::vector<QVariant>> rows;             // expected rows (double within 1e-6)
    bool execute = false;                                // no result set: execSql
    bool anyOrder = false;                               // rows compared as a set
    std::pair<QString, QVariant> effect;                 // plain SQLite scalar checked afterwards
    QString error;                                       // expected failure text, instead of rows
};

QString statementText(const QString &sqlOrFile);
void bindCaseParams(db::Query &query, const std::vector<std::pair<QString, QVariant>> &params);
// Current row as comparable text: doubles with 6 decimals, dates ISO.
QStringList rowText(db::Query &query, const std::vector<QVariant> *like = nullptr);
QStringList expectedText(const std::vector<QVariant> &row);

// Readable failure output.
inline void PrintTo(const StatementCase &c, std::ostream *os)
{
    *os << c.name;
}
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE
