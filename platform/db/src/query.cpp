/*
 * Runs SQL text against the database behind an alias and presents the result as a buffer of rows
 * with a current position. Opening translates the text, starts a cursor and reads a first chunk;
 * moving or asking for a row further on pulls more chunks until the cursor is done and released.
 * Rows stay in the buffer until close, so going back never asks the server again. Changing the
 * text or alias closes the query first, and parameter values are carried over by name.
 */
#include "db/query.h"
#include "backend.h"
#include "connection_impl.h"
#include "db/database.h"
#include "db/error.h"
#include "oracle_translator.h"
#include "sql_lexer.h"
#include "sqlite_errors.h"
#include "statement_runner.h"
#include "translation_cache.h"

using namespace Qt::StringLiterals;

namespace db {

namespace {

constexpr int kFirstChunk = 100;   // rows read at open
constexpr int kChunk = 500;

} // namespace

struct Query::Impl {
    Query *self = nullptr;
    QString alias = u"Data_Base"_s;
    QStringList lines;
    std::vector<Param> params;

    bool active = false;
    Database *database = nullptr;
    Connection *connection = nullptr;
    std::unique_ptr<Cursor> cursor;   // open while rows remain to be read
    std::vector<Field> fields;
    std::vector<Row> rows;
    int current = 0;
    bool bof = true;
    bool eof = true;
    int rowsAffected = 0;

    void releaseCursor() { cursor.reset(); }

    void setField(std::size_t index, const QString &name, FieldType type)
    {
        Field &f = fields[index];
        // Fields hold no value of their own: they read through this pointer and index from the
        // query's current row.
        f.m_query = self;
        f.m_index = int(index);
        f.m_name = name;
        f.m_type = type;
    }

    // Open, on the first row once read.
    void activate()
    {
        active = true;
        current = 0;
        bof = true;
        eof = rows.empty();
    }

    // Reads up to `count` rows from the cursor; returns how many.
    int fetch(int count)
    {
        if (!cursor)
            return 0;
        int added = 0;
        try {
            added = cursor->fetch(count, rows);
        } catch (...) {
            // A cursor that failed is not read again. Rows already in the buffer stay, and later
            // calls see the result as ending there.
            releaseCursor();
            throw;
        }
        if (cursor->done())
            releaseCursor();
        return added;
    }

    bool ensureRow(int index)
    {
        // One chunk may not reach the row: with 100 rows buffered and full chunks, index 649 takes
        // two fetches, to 600 and then 1100. The loop also ends when fetch() releases the cursor.
        while (index >= int(rows.size()) && cursor)
            fetch(kChunk);
        return index < int(rows.size());
    }

    // The alias's database, connected by itself when it holds no handle.
    Connection &connect(Database *&db)
    {
        db = Database::findByAlias(alias);
        if (!db)
            throw Error(u"Unknown database: %1"_s.arg(alias));
        if (!db->connected())
            db->open();
        Connection *handle = db->handle();
        if (!handle)
            throw notConnected();
        return *handle;
    }

    // Rebuilds the list from the names in the text, copying values from old parameters whose names
    // match without regard to case. The vector is replaced, so references from params() or
    // findParam() do not outlive a change of the SQL.
    void reparseParams()
    {
        std::vector<Param> fresh;
        for (const QString &name : sql::parameterNames(lines.join(u'\n'))) {
            Param p(name);
            for (const Param &old : params)
                if (old.name().compare(name, Qt::CaseInsensitive) == 0)
                    p.assign(old);
            fresh.push_back(std::move(p));
        }
        params = std::move(fresh);
    }
};

Query::Query(QObject *parent) : QObject(parent), d(std::make_unique<Impl>())
{
    d->self = this;
}

Query::~Query()
{
    close();
}

QString Query::databaseName() const { return d->alias; }

void Query::setDatabaseName(const QString &alias)
{
    close();
    d->alias = alias;
}

QStringList Query::sql() const { return d->lines; }

void Query::setSql(const QStringList &lines)
{
    close();
    d->lines = lines;
    d->reparseParams();
}

void Query::setSql(const QString &text) { setSql(text.split(u'\n')); }

void Query::addSql(const QString &line)
{
    QStringList lines = d->lines;
    lines.append(line);
    setSql(lines);
}

void Query::clearSql() { setSql(QStringList()); }
QString Query::sqlText() const { return d->lines.join(u'\n'); }

std::vector<Param> &Query::params() { return d->params; }

Param *Query::findParam(const QString &name)
{
    for (Param &p : d->params)
        if (p.name().compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

Param &Query::paramByName(const QString &name)
{
    if (Param *p = findParam(name))
        return *p;
    throw Error(u"Parameter '%1' not found"_s.arg(name));
}

void Query::open()
{
    close();
    const QString text = sqlText();
    Database *database = nullptr;
    Connection &connection = d->connect(database);
    if (sql::parseSetRole(text))
        throw noResultSet();
    Backend &backend = connection.impl().live();
    const auto translation = sql::cachedTranslation(text, backend.dialect());
    if (translation->kind != sql::Translation::Kind::Statement)
        throw noResultSet();
    d->cursor = backend.openCursor(*translation, &d->params);
    d->connection = &connection;
    const auto &columns = d->cursor->columns();
    d->fields.resize(columns.size());
    for (std::size_t c = 0; c < columns.size(); ++c)
        d->setField(c, sql::oracleColumnName(columns[c].name, translation->keepCaseNames), columns[c].type);
    // The query is not active or registered yet, so a failed first read only has to undo the
    // fields, rows and connection; fetch() has already dropped the cursor.
    try {
        d->fetch(kFirstChunk);
    } catch (...) {
        d->connection = nullptr;
        d->fields.clear();
        d->rows.clear();
        throw;
    }
    d->database = database;
    d->database->registerQuery(this);
    d->activate();
    Q_EMIT opened();
}

void Query::openRows(const std::vector<Column> &columns, std::vector<std::vector<QVariant>> rows)
{
    close();
    d->fields.resize(columns.size());
    for (std::size_t c = 0; c < columns.size(); ++c)
        d->setField(c, columns[c].name, columns[c].type);
    // Short rows are padded with null values and long ones cut, so that valueAt() can index a row
    // by any valid column.
    for (auto &row : rows)
        row.resize(columns.size());
    d->rows = std::move(rows);
    d->activate();
    Q_EMIT opened();
}

void Query::execSql()
{
    close();
    const QString text = sqlText();
    Database *database = nullptr;
    Connection &connection = d->connect(database);
    // A role change is handled by enableRole() and never reaches run(), so it reports 0 rows.
    if (const auto role = sql::parseSetRole(text)) {
        enableRole(connection, *role);
        d->rowsAffected = 0;
        return;
    }
    Backend &backend = connection.impl().live();
    d->rowsAffected = backend.run(*sql::cachedTranslation(text, backend.dialect()), &d->params);
}

void Query::close()
{
    // Saved before the reset so that closed() is emitted only for a query that was open. The
    // signal comes last, when a handler already sees the closed state. SQL text and parameters are
    // kept.
    const bool wasActive = d->active;
    d->releaseCursor();
    if (d->database)
        d->database->unregisterQuery(this);
    d->database = nullptr;
    d->connection = nullptr;
    d->fields.clear();
    d->rows.clear();
    d->active = false;
    d->current = 0;
    d->bof = d->eof = true;
    if (wasActive)
        Q_EMIT closed();
}

bool Query::active() const { return d->active; }
int Query::rowsAffected() const { return d->rowsAffected; }

bool Query::isEmpty() { return !d->active || !d->ensureRow(0); }
bool Query::eof() const { return d->eof; }
bool Query::bof() const { return d->bof; }

void Query::first()
{
    d->current = 0;
    d->bof = true;
    d->eof = !d->ensureRow(0);
}

void Query::next()
{
    if (!d->active)
        return;
    // The end shows only on a step past the last row, and the position stays there: with two rows,
    // the first next() moves to row 2 and the second just sets eof.
    if (d->ensureRow(d->current + 1)) {
        ++d->current;
        d->bof = false;
    } else {
        d->eof = true;
    }
}

void Query::prior()
{
    if (!d->active)
        return;
    if (d->current > 0) {
        --d->current;
        d->eof = false;
    } else {
        d->bof = true;
    }
}

void Query::last()
{
    if (!d->active)
        return;
    // The last row is known only once the cursor is exhausted, so this loads the whole result into
    // memory, as recordCount() does.
    while (d->cursor)
        d->fetch(kChunk);
    d->current = std::max(0, int(d->rows.size()) - 1);
    d->eof = true;
    d->bof = d->rows.empty();
}

int Query::recNo() const { return d->active && !d->rows.empty() ? d->current + 1 : 0; }

void Query::setRecNo(int recNo)
{
    // Record numbers start at 1 and buffer indexes at 0. A number out of range leaves the position
    // and both flags unchanged.
    if (!d->active || recNo < 1 || !d->ensureRow(recNo - 1))
        return;
    d->current = recNo - 1;
    d->bof = d->eof = false;
}

int Query::recordCount()
{
    if (!d->active)
        return 0;
    while (d->cursor)
        d->fetch(kChunk);
    return int(d->rows.size());
}

int Query::fieldCount() const { return int(d->fields.size()); }
Field &Query::field(int index) { return d->fields.at(index); }
const Field &Query::field(int index) const { return d->fields.at(index); }

Field *Query::findField(const QString &name)
{
    for (Field &f : d->fields)
        if (f.fieldName().compare(name, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

Field &Query::fieldByName(const QString &name)
{
    if (Field *f = findField(name))
        return *f;
    throw Error(u"Field '%1' not found"_s.arg(name));
}

int Query::fetchedRowCount() const { return int(d->rows.size()); }
// Also true for a closed query and for rows given to openRows(), as neither has a cursor.
bool Query::allFetched() const { return !d->cursor; }
int Query::fetchMore(int rows) { return d->fetch(rows); }

Value Query::valueAt(int row, int column) const
{
    // Reading may fetch up to the requested row, even though the method is const. The column is
    // checked first, so a bad one costs no fetch.
    if (!d->active || column < 0 || column >= int(d->fields.size()) || row < 0 || !d->ensureRow(row))
        return {};
    return Value(d->fields[column].m_type, d->rows[row][column]);
}

void Query::setLocalValue(int row, int column, const QVariant &value)
{
    if (!d->ensureRow(row) || column < 0 || column >= int(d->fields.size()))
        return;
    // Changes the buffer only; nothing is sent to the database, and close() discards it.
    d->rows[row][column] = value;
}

Value Field::current() const
{
    if (!m_query)
        return {};
    // Without a current row recNo() is 0, so row -1 is asked for and valueAt() returns an empty
    // Value.
    return m_query->valueAt(m_query->recNo() - 1, m_index);
}

} // namespace db
