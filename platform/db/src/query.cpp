#include "db/query.h"
#include "connection_impl.h"
#include "date_text.h"
#include "lock_wait.h"
#include "db/database.h"
#include "db/error.h"
#include "db/number_cast.h"
#include "oracle_translator.h"
#include "sql_lexer.h"
#include "sqlite_errors.h"
#include "statement_runner.h"
#include "translation_cache.h"
#include <charconv>
#include <cmath>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace db {

namespace {

constexpr int kFirstChunk = 100;   // rows read at open: enough to type expressions
constexpr int kChunk = 500;

using Row = std::vector<QVariant>;

// A database number is a decimal of at most 15 significant digits; SQLite's
// binary arithmetic (sums, products) adds noise beyond them (354911.21 summed
// reads 354911.2100000001), which no export or report should show.
double decimalNumber(double value)
{
    if (!std::isfinite(value) || (std::trunc(value) == value && std::abs(value) < 1e15))
        return value;   // whole numbers are exact
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15).ptr;
    std::from_chars(buffer, end, value);
    return value;
}

QVariant rawValue(sqlite3_stmt *s, int column)
{
    switch (sqlite3_column_type(s, column)) {
    case SQLITE_INTEGER:
        return qint64(sqlite3_column_int64(s, column));
    case SQLITE_FLOAT:
        return decimalNumber(sqlite3_column_double(s, column));
    case SQLITE_TEXT:
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, column)),
                                 sqlite3_column_bytes(s, column));
    case SQLITE_BLOB: {
        const auto *data = static_cast<const char *>(sqlite3_column_blob(s, column));
        return QByteArray(data, sqlite3_column_bytes(s, column));
    }
    default:
        return {};
    }
}

// Declared column types decide: INT -> Integer; NUMBER, NUMERIC, DECIMAL,
// REAL, FLOAT, DOUBLE -> Float; DATE, TIME(STAMP) -> DateTime; CHAR, TEXT,
// CLOB -> String; BLOB, RAW -> Blob. Unknown for expressions.
FieldType declaredType(const char *decl)
{
    if (!decl)
        return FieldType::Unknown;
    const QString t = QString::fromUtf8(decl).toUpper();
    if (t.contains(u"INT"_s))
        return FieldType::Integer;
    for (const auto &word : {u"NUMBER"_s, u"NUMERIC"_s, u"DEC"_s, u"REAL"_s, u"FLOA"_s, u"DOUB"_s})
        if (t.contains(word))
            return FieldType::Float;
    if (t.contains(u"DATE"_s) || t.contains(u"TIME"_s))
        return FieldType::DateTime;
    if (t.contains(u"BLOB"_s) || t.contains(u"RAW"_s) || t.contains(u"BINARY"_s))
        return FieldType::Blob;
    if (t.contains(u"CHAR"_s) || t.contains(u"TEXT"_s) || t.contains(u"CLOB"_s))
        return FieldType::String;
    return FieldType::Unknown;
}

// Expressions are typed by their values in the first rows, as Oracle types
// them: any number is a NUMBER (Float); text that is entirely in the stored
// date form is a DATE; other text String; bytes Blob; no values String.
FieldType typeFromValues(const std::vector<Row> &rows, int column)
{
    bool anyNumber = false, anyText = false, allDates = true, anyBlob = false;
    for (const Row &row : rows) {
        const QVariant &v = row[column];
        switch (v.typeId()) {
        case QMetaType::LongLong:
        case QMetaType::Double:
            anyNumber = true;
            break;
        case QMetaType::QString:
            anyText = true;
            allDates = allDates && isCanonicalDateText(v.toString());
            break;
        case QMetaType::QByteArray:
            anyBlob = true;
            break;
        default:
            break;
        }
    }
    if (anyText)
        return allDates ? FieldType::DateTime : FieldType::String;
    if (anyNumber)
        return FieldType::Float;
    if (anyBlob)
        return FieldType::Blob;
    return FieldType::String;
}

QVariant typed(const QVariant &raw, FieldType type)
{
    if (!raw.isValid())
        return raw;
    switch (type) {
    case FieldType::Float:
        if (raw.typeId() == QMetaType::LongLong)
            return double(raw.toLongLong());
        break;
    case FieldType::Integer:
        if (raw.typeId() == QMetaType::Double) {
            if (const auto whole = exactInteger(raw.toDouble()))
                return *whole;
        }
        break;
    case FieldType::DateTime:
        if (raw.typeId() == QMetaType::QString) {
            if (const auto dt = parseDateText(raw.toString()))
                return *dt;
        }
        break;
    default:
        break;
    }
    return raw;
}

} // namespace

struct Query::Impl {
    Query *self = nullptr;
    QString alias = u"Data_Base"_s;
    QStringList lines;
    std::vector<Param> params;

    bool active = false;
    Database *database = nullptr;
    Connection *connection = nullptr;
    sqlite3_stmt *cursor = nullptr;   // open while rows remain to be read
    std::vector<Field> fields;
    std::vector<Row> rows;
    int current = 0;
    bool bof = true;
    bool eof = true;
    int rowsAffected = 0;

    void releaseCursor()
    {
        if (cursor && connection)
            connection->impl().release(cursor);
        cursor = nullptr;
    }

    // Reads up to `count` rows from the cursor; returns how many.
    int fetch(int count)
    {
        if (!cursor)
            return 0;
        int added = 0;
        const int columns = int(fields.size());
        const LockWaitScope lockWait(connection->impl());
        while (added < count) {
            const int rc = sqlite3_step(cursor);
            if (rc == SQLITE_DONE) {
                releaseCursor();
                break;
            }
            if (rc != SQLITE_ROW) {
                const Error e = sqliteError(connection->sqliteHandle(), rc);
                releaseCursor();
                throw e;
            }
            Row row(columns);
            for (int c = 0; c < columns; ++c)
                row[c] = typed(rawValue(cursor, c), fields[c].m_type);
            rows.push_back(std::move(row));
            ++added;
        }
        return added;
    }

    bool ensureRow(int index)
    {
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
        throw Error(u"Error creating cursor handle: the statement returns no rows"_s);
    const auto translation = sql::cachedTranslation(text);
    if (translation->kind != sql::Translation::Kind::Statement)
        throw Error(u"Error creating cursor handle: the statement returns no rows"_s);
    sqlite3_stmt *s = connection.impl().acquire(translation->statements.front());
    const int columns = sqlite3_column_count(s);
    if (columns == 0) {
        connection.impl().release(s);
        throw Error(u"Error creating cursor handle: the statement returns no rows"_s);
    }
    bindParameters(s, &d->params);
    d->connection = &connection;
    d->cursor = s;
    d->fields.resize(columns);
    for (int c = 0; c < columns; ++c) {
        Field &f = d->fields[c];
        f.m_query = this;
        f.m_index = c;
        f.m_name = sql::oracleColumnName(QString::fromUtf8(sqlite3_column_name(s, c)), translation->keepCaseNames);
        f.m_type = declaredType(sqlite3_column_decltype(s, c));
    }
    try {
        d->fetch(kFirstChunk);
    } catch (...) {
        d->releaseCursor();
        d->connection = nullptr;
        d->fields.clear();
        d->rows.clear();
        throw;
    }
    for (int c = 0; c < columns; ++c) {
        Field &f = d->fields[c];
        if (f.m_type != FieldType::Unknown)
            continue;
        f.m_type = typeFromValues(d->rows, c);
        for (Row &row : d->rows)
            row[c] = typed(row[c], f.m_type);
    }
    d->active = true;
    d->database = database;
    d->database->registerQuery(this);
    d->current = 0;
    d->bof = true;
    d->eof = d->rows.empty();
    Q_EMIT opened();
}

void Query::execSql()
{
    close();
    const QString text = sqlText();
    Database *database = nullptr;
    Connection &connection = d->connect(database);
    if (const auto role = sql::parseSetRole(text)) {
        enableRole(connection, *role);
        d->rowsAffected = 0;
        return;
    }
    d->rowsAffected = runToCompletion(connection.impl(), *sql::cachedTranslation(text), &d->params);
}

void Query::close()
{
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
    while (d->cursor)
        d->fetch(kChunk);
    d->current = std::max(0, int(d->rows.size()) - 1);
    d->eof = true;
    d->bof = d->rows.empty();
}

int Query::recNo() const { return d->active && !d->rows.empty() ? d->current + 1 : 0; }

void Query::setRecNo(int recNo)
{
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
bool Query::allFetched() const { return !d->cursor; }
int Query::fetchMore(int rows) { return d->fetch(rows); }

Value Query::valueAt(int row, int column) const
{
    if (!d->active || column < 0 || column >= int(d->fields.size()) || row < 0 || !d->ensureRow(row))
        return {};
    return Value(d->fields[column].m_type, d->rows[row][column]);
}

void Query::setLocalValue(int row, int column, const QVariant &value)
{
    if (!d->ensureRow(row) || column < 0 || column >= int(d->fields.size()))
        return;
    d->rows[row][column] = value;
}

Value Field::current() const
{
    if (!m_query)
        return {};
    return m_query->valueAt(m_query->recNo() - 1, m_index);
}

} // namespace db
