#pragma once
#include "db/decimal_number.h"
#include "db/error.h"
#include "db/field.h"
#include "db/query.h"
#include "oracle_translator.h"
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

namespace db {

class Connection;

using Row = std::vector<QVariant>;

// A result column: its name as the backend reports it and the field type the
// layer gives it (see Field for the rules).
struct Column {
    QString name;
    FieldType type = FieldType::Unknown;
};

// An open result set of one statement, read on demand.
class Cursor {
public:
    virtual ~Cursor() = default;
    const std::vector<Column> &columns() const { return m_columns; }
    // Appends up to `count` typed rows; returns how many. Fewer than asked
    // means the end was reached, and then done() is true.
    virtual int fetch(int count, std::vector<Row> &rows) = 0;
    virtual bool done() const = 0;

protected:
    std::vector<Column> m_columns;
};

// One connection's database engine. The layer above it (Query, Connection)
// is the same for every backend; a backend runs translated statements.
class Backend {
public:
    virtual ~Backend() = default;
    virtual QString driver() const = 0;
    virtual sql::Dialect dialect() const = 0;
    virtual bool isOpen() const = 0;
    virtual void close() = 0;
    // A statement with a result set; throws noResultSet() when it has none.
    virtual std::unique_ptr<Cursor> openCursor(const sql::Translation &translation,
                                               const std::vector<Param> *params) = 0;
    // A statement or a block to its end (a block all or nothing); rows changed.
    virtual int run(const sql::Translation &translation, const std::vector<Param> *params) = 0;
    // Stops the statement now running (ORA-01013); callable from any thread
    // while the backend is open. Nothing happens when none runs.
    virtual void interrupt() = 0;
};

// The error for a statement opened as a query that returns no rows.
Error noResultSet();

// The parameter bound to a statement's parameter name (without regard to
// case), or null when there is none.
const Param *findParam(const std::vector<Param> *params, const QString &name);

} // namespace db
