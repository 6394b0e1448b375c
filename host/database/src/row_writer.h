#pragma once
#include <QByteArray>
#include <QtGlobal>
#include <memory>
#include <string_view>

namespace hostdb {

// One INSERT of the demo-data generator, row after row: bind by position
// (1-based), run, and the next row starts with every value NULL.
// Throws std::runtime_error.
class RowWriter {
public:
    virtual ~RowWriter() = default;
    virtual RowWriter &bind(int index, qint64 value) = 0;
    RowWriter &bind(int index, int value) { return bind(index, qint64(value)); }
    virtual RowWriter &bind(int index, double value) = 0;
    virtual RowWriter &bind(int index, std::string_view utf8Text) = 0;
    RowWriter &bind(int index, const char *utf8Text) { return bind(index, std::string_view(utf8Text)); }
    RowWriter &bind(int index, const std::string &utf8Text) { return bind(index, std::string_view(utf8Text)); }
    virtual RowWriter &bindBlob(int index, const QByteArray &bytes) = 0;
    virtual RowWriter &bindNull(int index) = 0;
    virtual void run() = 0;
    // Writes what is still buffered.
    virtual void finish() {}
};

// Where the generator's rows go: a SQLite file or a PostgreSQL server.
class RowSink {
public:
    virtual ~RowSink() = default;
    // insertSql: "INSERT INTO schema__table (columns) VALUES (?, ..., literal)".
    virtual std::unique_ptr<RowWriter> writer(const char *insertSql) = 0;
};

} // namespace hostdb
