#include "sqlite_backend.h"
#include "date_text.h"
#include "db/error.h"
#include "db/number_cast.h"
#include "decimal_sum.h"
#include "oracle_functions.h"
#include "sqlite_errors.h"
#include <QFileInfo>
#include <QRegularExpression>
#include <cmath>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace db {

namespace {

constexpr qsizetype kMaxIdleStatements = 128;
constexpr int kTypingRows = 100;   // rows read at open: enough to type expressions
constexpr int kProgressSteps = 1000;   // virtual machine steps between progress checks

// SQLite's progress handler: a non-zero answer interrupts the statement.
int checkProgress(void *backend)
{
    return static_cast<SqliteBackend *>(backend)->progress().mayGoOn() ? 0 : 1;
}

Error cannotOpen(const QString &file, const QString &why)
{
    return Error(u"ORA-12154: TNS:could not resolve the connect identifier specified "
                 u"(database file \"%1\" %2)"_s.arg(file, why),
                 12154);
}

Error lockedDatabase(const QString &file)
{
    return Error(u"ORA-00054: resource busy and acquire with NOWAIT specified or timeout expired "
                 u"(database file \"%1\" is locked by another program)"_s.arg(file),
                 54);
}

// Write-ahead log: readers go on while another program writes. The mode is
// kept in the file. Never waits: a file held by another program, on a
// read-only medium or still empty keeps its mode and works as it is.
void preferWriteAheadLog(sqlite3 *db, qint64 fileSize)
{
    if (fileSize == 0)
        return;
    sqlite3_stmt *s = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &s, nullptr);
    const bool isWal = s && sqlite3_step(s) == SQLITE_ROW
                       && sqlite3_stricmp(reinterpret_cast<const char *>(sqlite3_column_text(s, 0)), "wal") == 0;
    sqlite3_finalize(s);
    if (isWal)
        return;
    sqlite3_busy_handler(db, nullptr, nullptr);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
}

// What a statement of the layer may not do to the connection or the file,
// whatever its text: pragmas (writable_schema makes the file unopenable),
// other files (ATTACH), extensions. Checked only while
// the layer prepares a statement: the host's own set-up uses the handle
// directly and keeps its pragmas.
int authorize(void *guarded, int action, const char *, const char *second, const char *, const char *)
{
    if (!*static_cast<bool *>(guarded))
        return SQLITE_OK;
    switch (action) {
    case SQLITE_PRAGMA:
    case SQLITE_ATTACH:
    case SQLITE_DETACH:
        return SQLITE_DENY;
    case SQLITE_FUNCTION:
        return second && sqlite3_stricmp(second, "load_extension") == 0 ? SQLITE_DENY : SQLITE_OK;
    default:
        return SQLITE_OK;
    }
}

// While it lives, statements prepared on the connection are the layer's own.
class GuardedPrepare {
public:
    explicit GuardedPrepare(bool &guarded) : m_guarded(guarded) { m_guarded = true; }
    ~GuardedPrepare() { m_guarded = false; }
    GuardedPrepare(const GuardedPrepare &) = delete;
    GuardedPrepare &operator=(const GuardedPrepare &) = delete;

private:
    bool &m_guarded;
};

// ---- values ---------------------------------------------------------------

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

// ---- binding --------------------------------------------------------------

void bindText(sqlite3_stmt *s, int index, const QString &text)
{
    if (text.isEmpty()) {   // Oracle: '' is NULL
        sqlite3_bind_null(s, index);
        return;
    }
    const QByteArray utf8 = text.toUtf8();
    sqlite3_bind_text(s, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

void bindValue(sqlite3_stmt *s, int index, const Param &p)
{
    if (!p.isBound() || p.isNull()) {
        sqlite3_bind_null(s, index);
        return;
    }
    const QVariant &v = p.value();
    switch (p.dataType()) {
    case FieldType::Float:
        sqlite3_bind_double(s, index, v.toDouble());
        return;
    case FieldType::Integer:
        sqlite3_bind_int64(s, index, v.toLongLong());
        return;
    case FieldType::DateTime:
        bindText(s, index, canonicalDateText(v.toDateTime()));
        return;
    case FieldType::Blob: {
        const QByteArray bytes = v.toByteArray();
        sqlite3_bind_blob(s, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        return;
    }
    case FieldType::String:
    case FieldType::Unknown:
        break;
    }
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        sqlite3_bind_double(s, index, v.toDouble());
        return;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Bool:
        sqlite3_bind_int64(s, index, v.toLongLong());
        return;
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        bindText(s, index, canonicalDateText(v.toDateTime()));
        return;
    default:
        bindText(s, index, v.toString());
    }
}

// Binds every ":name" of the statement to the parameter of that name (matched
// without regard to case, one value for every occurrence); names without a
// parameter, and unbound parameters, get NULL. Text '' binds as NULL.
void bindParameters(sqlite3_stmt *statement, const std::vector<Param> *params)
{
    const int count = sqlite3_bind_parameter_count(statement);
    for (int i = 1; i <= count; ++i) {
        const char *raw = sqlite3_bind_parameter_name(statement, i);
        const Param *match = raw ? findParam(params, QString::fromUtf8(raw + 1)) : nullptr;
        if (match)
            bindValue(statement, i, *match);
        else
            sqlite3_bind_null(statement, i);
    }
}

QString firstWord(const QString &sql)
{
    return sql.trimmed().section(u' ', 0, 0);
}

// ---- cursor -----------------------------------------------------------------

class SqliteCursor final : public Cursor {
public:
    SqliteCursor(SqliteBackend &backend, sqlite3_stmt *statement) : m_backend(backend), m_stmt(statement)
    {
        const int columns = sqlite3_column_count(m_stmt);
        m_columns.resize(columns);
        for (int c = 0; c < columns; ++c) {
            m_columns[c].name = QString::fromUtf8(sqlite3_column_name(m_stmt, c));
            m_columns[c].type = declaredType(sqlite3_column_decltype(m_stmt, c));
        }
        try {
            step(kTypingRows, m_pending);
        } catch (...) {
            release();
            throw;
        }
        for (int c = 0; c < columns; ++c) {
            if (m_columns[c].type != FieldType::Unknown)
                continue;
            m_columns[c].type = typeFromValues(m_pending, c);
            for (Row &row : m_pending)
                row[c] = typed(row[c], m_columns[c].type);
        }
    }
    ~SqliteCursor() override { release(); }

    int fetch(int count, std::vector<Row> &rows) override
    {
        int added = 0;
        while (added < count && m_next < m_pending.size()) {
            rows.push_back(std::move(m_pending[m_next++]));
            ++added;
        }
        if (m_next == m_pending.size()) {
            m_pending.clear();
            m_next = 0;
        }
        return added + step(count - added, rows);
    }

    bool done() const override { return !m_stmt && m_pending.empty(); }

private:
    int step(int count, std::vector<Row> &rows)
    {
        m_backend.progress().refuseNestedStatement();
        int added = 0;
        const int columns = int(m_columns.size());
        const LockWaitScope lockWait(m_backend.lockWait());
        while (m_stmt && added < count) {
            const int rc = sqlite3_step(m_stmt);
            if (rc == SQLITE_DONE) {
                release();
                break;
            }
            if (rc != SQLITE_ROW) {
                const Error e = sqliteError(m_backend.handle(), rc);
                release();
                throw e;
            }
            Row row(columns);
            for (int c = 0; c < columns; ++c)
                row[c] = typed(rawValue(m_stmt, c), m_columns[c].type);
            rows.push_back(std::move(row));
            ++added;
        }
        return added;
    }

    void release()
    {
        m_backend.release(m_stmt);
        m_stmt = nullptr;
    }

    SqliteBackend &m_backend;
    sqlite3_stmt *m_stmt;
    std::vector<Row> m_pending;   // the rows read at open to type the columns
    std::size_t m_next = 0;
};

} // namespace

SqliteBackend::SqliteBackend(const QString &file, const QString *user, bool create)
{
    const QFileInfo info(file);
    if (file.isEmpty())
        throw cannotOpen(file, u"not given"_s);
    if (!create && !info.exists())
        throw cannotOpen(file, u"does not exist"_s);
    if (info.exists() && (!info.isFile() || !info.isReadable()))
        throw cannotOpen(file, u"cannot be read"_s);
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
    int rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &m_db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString why = QString::fromUtf8(m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc));
        close();
        throw cannotOpen(file, u"cannot be opened: "_s + why);
    }
    sqlite3_extended_result_codes(m_db, 1);
    // A double-quoted name is an identifier, never a string (as on Oracle):
    // a misspelt column raises ORA-00904 instead of comparing as text.
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    // No SQL may corrupt the file on purpose (writable_schema, journal off).
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    const LockWaitScope lockWait(m_lockWait);
    sqlite3_busy_handler(m_db, waitForLock, &m_lockWait);
    rc = oracle::registerFunctions(m_db, user);
    if (rc == SQLITE_OK)
        rc = oracle::registerDecimalSum(m_db);
    static const char *const setup =
        "PRAGMA case_sensitive_like=ON;"
        "PRAGMA foreign_keys=ON;"
        "PRAGMA cache_size=-32768;"     // 32 MB: sorts of a large lookup stay in memory
        "PRAGMA temp_store=MEMORY;"
        "CREATE TEMP TABLE dual(dummy TEXT);"
        "INSERT INTO temp.dual VALUES('X');"
        "SELECT count(*) FROM sqlite_schema;";   // fails here when the file is no database
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(m_db, setup, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        const QString why = QString::fromUtf8(sqlite3_errmsg(m_db));
        const int primary = sqlite3_errcode(m_db) & 0xff;
        close();
        if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
            throw lockedDatabase(file);
        throw cannotOpen(file, u"is not a usable database: "_s + why);
    }
    preferWriteAheadLog(m_db, QFileInfo(file).size());
    sqlite3_busy_handler(m_db, waitForLock, &m_lockWait);
    sqlite3_progress_handler(m_db, kProgressSteps, checkProgress, this);
    sqlite3_set_authorizer(m_db, authorize, &m_guarded);
}

SqliteBackend::~SqliteBackend()
{
    close();
}

QString SqliteBackend::driver() const
{
    return u"sqlite"_s;
}

void SqliteBackend::close()
{
    for (sqlite3_stmt *s : std::as_const(m_idle))
        sqlite3_finalize(s);
    m_idle.clear();
    if (m_db)
        sqlite3_close_v2(m_db);
    m_db = nullptr;
}

void SqliteBackend::interrupt()
{
    sqlite3_interrupt(m_db);
}

sqlite3_stmt *SqliteBackend::acquire(const QString &sql)
{
    if (!m_db)
        throw notConnected();
    m_progress.refuseNestedStatement();
    if (auto it = m_idle.find(sql); it != m_idle.end()) {
        sqlite3_stmt *s = it.value();
        m_idle.erase(it);
        return s;
    }
    sqlite3_stmt *s = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    const LockWaitScope lockWait(m_lockWait);   // reading the schema may wait
    const GuardedPrepare guard(m_guarded);
    const int rc = sqlite3_prepare_v3(m_db, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT, &s, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(s);
        // SQLite quotes the text near a syntax error: never when it may be a password.
        if (sql.contains(u"identified"_s, Qt::CaseInsensitive))
            throw Error(u"ORA-00900: invalid SQL statement"_s, 900);
        throw sqliteError(m_db, rc);
    }
    if (!s)
        throw Error(u"ORA-00900: invalid SQL statement: empty statement"_s, 900);
    return s;
}

void SqliteBackend::release(sqlite3_stmt *statement)
{
    if (!statement)
        return;
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    if (!m_db || m_idle.size() >= kMaxIdleStatements) {
        sqlite3_finalize(statement);
        return;
    }
    m_idle.insert(QString::fromUtf8(sqlite3_sql(statement)), statement);
}

std::unique_ptr<Cursor> SqliteBackend::openCursor(const sql::Translation &translation,
                                                  const std::vector<Param> *params)
{
    sqlite3_stmt *s = acquire(translation.statements.front());
    if (sqlite3_column_count(s) == 0) {
        release(s);
        throw noResultSet();
    }
    bindParameters(s, params);
    return std::make_unique<SqliteCursor>(*this, s);
}

namespace {

void runOne(SqliteBackend &b, const QString &sql, const std::vector<Param> *params, int &changes)
{
    sqlite3_stmt *s = b.acquire(sql);
    bindParameters(s, params);
    int rc;
    {
        const LockWaitScope lockWait(b.lockWait());
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        }
    }
    if (rc != SQLITE_DONE) {
        const Error e = sqliteError(b.handle(), rc, firstWord(sql));
        b.release(s);
        throw e;
    }
    if (!sqlite3_stmt_readonly(s))
        changes += sqlite3_changes(b.handle());
    b.release(s);
}

void execPlain(SqliteBackend &b, const char *sql)
{
    sqlite3 *db = b.handle();
    const LockWaitScope lockWait(b.lockWait());   // the final RELEASE writes
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        throw sqliteError(db, rc);
}

} // namespace

int SqliteBackend::run(const sql::Translation &translation, const std::vector<Param> *params)
{
    if (!m_db)
        throw notConnected();
    m_progress.refuseNestedStatement();
    int changes = 0;
    if (translation.kind == sql::Translation::Kind::Statement) {
        // Oracle commits or rolls back nothing without an error; every
        // statement here commits itself unless the caller opened a transaction.
        static const QRegularExpression endTransaction(u"^(COMMIT|ROLLBACK)(\\s+WORK)?$"_s,
                                                       QRegularExpression::CaseInsensitiveOption);
        if (sqlite3_get_autocommit(m_db) && endTransaction.match(translation.statements.front()).hasMatch())
            return 0;
        runOne(*this, translation.statements.front(), params, changes);
        return changes;
    }
    execPlain(*this, "SAVEPOINT ora_block");
    try {
        for (const QString &step : translation.statements)
            runOne(*this, step, params, changes);
    } catch (...) {
        sqlite3_exec(m_db, "ROLLBACK TO ora_block; RELEASE ora_block", nullptr, nullptr, nullptr);
        throw;
    }
    execPlain(*this, "RELEASE ora_block");
    return changes;
}

} // namespace db
