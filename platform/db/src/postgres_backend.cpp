#include "postgres_backend.h"
#include "connect_string.h"
#include "db/error.h"
#include "db/lock_wait.h"
#include "db/server.h"
#include "postgres_errors.h"
#include "sqlite_errors.h"
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QTimeZone>
#include <cmath>
#include <deque>
#include <limits>
#include <libpq-fe.h>
#include <optional>
#include <cerrno>
#include <poll.h>

using namespace Qt::StringLiterals;

namespace db {

namespace {

// Type OIDs of PostgreSQL's built-in types.
enum TypeOid : Oid {
    kUnknown = 0, kBool = 16, kBytea = 17, kInt8 = 20, kInt2 = 21, kInt4 = 23, kText = 25, kFloat4 = 700,
    kFloat8 = 701, kDate = 1082, kTimestamp = 1114, kTimestampTz = 1184, kInterval = 1186, kNumeric = 1700,
};
constexpr qsizetype kMaxPrepared = 256;

// Field types as the SQLite backend gives them, so both agree: declared
// integers are Integer; every other number, the sums and counts (bigint)
// included, is an Oracle NUMBER (Float).
FieldType fieldType(Oid type)
{
    switch (type) {
    case kBool:
    case kInt2:
    case kInt4:
        return FieldType::Integer;
    case kInt8:
    case kFloat4:
    case kFloat8:
    case kNumeric:
    case kInterval:   // DATE - DATE: days, as Oracle's NUMBER
        return FieldType::Float;
    case kDate:
    case kTimestamp:
    case kTimestampTz:
        return FieldType::DateTime;
    case kBytea:
        return FieldType::Blob;
    default:
        return FieldType::String;
    }
}

bool isNumberType(Oid t) { return t == kInt2 || t == kInt4 || t == kInt8 || t == kFloat4 || t == kFloat8 || t == kNumeric; }
bool isDateType(Oid t) { return t == kDate || t == kTimestamp || t == kTimestampTz; }

int digits(const char *p, int n)
{
    int v = 0;
    for (int i = 0; i < n; ++i)
        v = v * 10 + (p[i] - '0');
    return v;
}

// 'YYYY-MM-DD[ HH:MM:SS[.ffffff]]' as DateStyle ISO writes it.
QDateTime timestampValue(const char *text, int length)
{
    if (length < 10)
        return {};
    const QDate day(digits(text, 4), digits(text + 5, 2), digits(text + 8, 2));
    if (length < 19)
        return QDateTime(day, QTime(0, 0));
    int ms = 0;
    if (length > 20 && text[19] == '.') {
        char frac[4] = {'0', '0', '0', 0};
        for (int i = 0; i < 3 && 20 + i < length && text[20 + i] >= '0' && text[20 + i] <= '9'; ++i)
            frac[i] = text[20 + i];
        ms = digits(frac, 3);
    }
    return QDateTime(day, QTime(digits(text + 11, 2), digits(text + 14, 2), digits(text + 17, 2), ms));
}

// "29 days", "-1 days +02:00:00", "12:00:00" (IntervalStyle postgres; a
// difference of two timestamps has no months) as a number of days.
QVariant intervalDays(const QString &text)
{
    static const QRegularExpression form(u"^(?:(-?\\d+) days? ?)?(?:([+-]?)(\\d+):(\\d+):(\\d+(?:\\.\\d+)?))?$"_s);
    const auto m = form.match(text.trimmed());
    if (!m.hasMatch())
        return {};   // months or years: no number of days
    const double seconds = m.captured(3).toDouble() * 3600 + m.captured(4).toDouble() * 60 + m.captured(5).toDouble();
    return decimalNumber(m.captured(1).toDouble() + (m.captured(2) == u"-" ? -seconds : seconds) / 86400);
}

QVariant value(const PGresult *r, int row, int column, const Column &info, Oid type)
{
    if (PQgetisnull(r, row, column))
        return {};
    const char *text = PQgetvalue(r, row, column);
    const int length = PQgetlength(r, row, column);
    switch (info.type) {
    case FieldType::Integer:
        if (type == kBool)
            return qint64(text[0] == 't' ? 1 : 0);
        return QByteArray::fromRawData(text, length).toLongLong();
    case FieldType::Float:
        if (type == kInterval)
            return intervalDays(QString::fromUtf8(text, length));
        return decimalNumber(QByteArray::fromRawData(text, length).toDouble());
    case FieldType::DateTime:
        return timestampValue(text, length);
    case FieldType::Blob:
        if (length >= 2 && text[0] == '\\' && text[1] == 'x')
            return QByteArray::fromHex(QByteArray::fromRawData(text + 2, length - 2));
        return QByteArray(text, length);
    default:
        return QString::fromUtf8(text, length);
    }
}

struct ResultGuard {
    PGresult *r;
    ~ResultGuard() { PQclear(r); }
};

} // namespace

// Values of one execution, in the text format (bytea binary).
struct PostgresBackend::Bound {
    std::vector<Oid> types;
    std::vector<QByteArray> values;
    std::vector<bool> nulls;
    std::vector<int> formats;
    std::vector<std::optional<QString>> texts;   // text params, for the session's conversions

    QString signature() const
    {
        QString s;
        for (Oid t : types)
            s += QString::number(t) + u',';
        return s;
    }
};

// ---- cursor ---------------------------------------------------------------------

class PostgresCursor final : public Cursor {
public:
    PostgresCursor(PostgresBackend &backend, std::vector<Column> columns, std::vector<Oid> types)
        : m_backend(&backend), m_types(std::move(types))
    {
        m_columns = std::move(columns);
    }

    ~PostgresCursor() override
    {
        if (!m_backend)
            return;
        // Stop the server sending the rest, then read what is already on its way.
        PGcancel *cancel = m_backend->isOpen() ? PQgetCancel(m_backend->handle()) : nullptr;
        if (cancel) {
            char error[256];
            PQcancel(cancel, error, sizeof error);
            PQfreeCancel(cancel);
        }
        while (PGresult *r = PQgetResult(m_backend->handle()))
            PQclear(r);
        m_backend->streamEnded(this);
    }

    int fetch(int count, std::vector<Row> &rows) override
    {
        int added = 0;
        while (added < count && !m_buffer.empty()) {
            rows.push_back(std::move(m_buffer.front()));
            m_buffer.pop_front();
            ++added;
        }
        while (added < count && m_backend) {
            if (!read(rows))
                break;
            ++added;
        }
        if (added < count && m_error) {
            const Error e = *m_error;
            m_error.reset();
            throw e;
        }
        return added;
    }

    bool done() const override { return !m_backend && m_buffer.empty() && !m_error; }

    // The connection is wanted for another statement: keep the rest here.
    void drain()
    {
        std::vector<Row> rows;
        while (m_backend && read(rows)) {
        }
        for (Row &r : rows)
            m_buffer.push_back(std::move(r));
    }

private:
    // One row from the server into rows; false at the end (or on an error,
    // which the next fetch throws).
    bool read(std::vector<Row> &rows)
    {
        for (;;) {
            m_backend->awaitResult();
            PGresult *r = PQgetResult(m_backend->handle());
            if (!r) {
                finish();
                return false;
            }
            ResultGuard guard{r};
            switch (PQresultStatus(r)) {
            case PGRES_SINGLE_TUPLE: {
                Row row(m_columns.size());
                for (std::size_t c = 0; c < m_columns.size(); ++c)
                    row[c] = value(r, 0, int(c), m_columns[c], m_types[c]);
                rows.push_back(std::move(row));
                return true;
            }
            case PGRES_TUPLES_OK:
                continue;   // the end; the next result is null
            default:
                m_error = m_backend->failure(r);
                continue;
            }
        }
    }

    void finish()
    {
        m_backend->streamEnded(this);
        m_backend = nullptr;
    }

    PostgresBackend *m_backend;   // null once the server has sent everything
    std::vector<Oid> m_types;
    std::deque<Row> m_buffer;
    std::optional<Error> m_error;
};

// ---- backend --------------------------------------------------------------------

PostgresBackend::PostgresBackend(const QString &connectString, const QString &user)
{
    // The string's own keywords win over the given user (expand_dbname).
    const QByteArray login = user.trimmed().toLower().toUtf8();
    const QByteArray target = connectString.toUtf8();
    const char *keys[] = {"user", "dbname", "application_name", "connect_timeout", nullptr};
    const char *values[] = {login.isEmpty() ? nullptr : login.constData(), target.constData(), "norda", "10",
                            nullptr};
    if (login.isEmpty())
        keys[0] = "fallback_application_name";   // keep the arrays aligned
    m_conn = PQconnectdbParams(keys, values, 1);
    if (!m_conn || PQstatus(m_conn) != CONNECTION_OK) {
        const QString why = m_conn ? QString::fromUtf8(PQerrorMessage(m_conn)) : u"out of memory"_s;
        close();
        throw postgresConnectError(maskPasswords(why, connectString));
    }
    PQsetClientEncoding(m_conn, "UTF8");
    m_cancel = PQgetCancel(m_conn);
    // The server's notices (a COMMIT without a transaction) are no errors and
    // no business of the user's terminal.
    PQsetNoticeProcessor(m_conn, [](void *, const char *) {}, nullptr);
    // JIT and parallel workers cost more than they save on the report's
    // statements (measured on 2 cores); the report's tables are read from
    // memory, where a random page costs about a sequential one (with the
    // default 4 the planner joins the commission report's movements in a
    // nested loop over every billed order and takes minutes at 5,000,000
    // movements); every statement planned for its own values: after five
    // runs the server would otherwise keep one plan for any company, agent
    // and period, and that plan takes twice as long for the commission
    // report; dates in one text form; SYSDATE in the client's time
    // zone, as on the embedded backend. A quote in a literal is only ever
    // doubled, never escaped with a backslash, whatever the role, the
    // database or the string's options= say. The layer's Oracle operators
    // (DATE + n) are found through the path, after the built-in ones; no
    // schema that others may write (public) is on it: an operator or function
    // planted there would run with the rights of whoever logs in.
    exec("SET jit = off; SET max_parallel_workers_per_gather = 0; SET random_page_cost = 1.1;"
         " SET plan_cache_mode = force_custom_plan;"
         " SET DateStyle = 'ISO, YMD'; SET IntervalStyle = 'postgres'; SET extra_float_digits = 1;"
         " SET standard_conforming_strings = on; SET search_path = pg_catalog, ora");
    // Oracle finds a name without a schema in the login's own schema: so does
    // the path (where tables made without a schema go), when the login owns a
    // schema of its name, which no one else can then write.
    exec("SELECT pg_catalog.set_config('search_path', pg_catalog.quote_ident(n.nspname) || ', pg_catalog, ora', false)"
         " FROM pg_catalog.pg_namespace n JOIN pg_catalog.pg_roles r ON r.oid = n.nspowner"
         " WHERE n.nspname = current_user AND r.rolname = current_user");
    const QByteArray zone = QTimeZone::systemTimeZoneId();
    if (!zone.isEmpty()) {
        const char *param[] = {zone.constData()};
        PGresult *r = PQexecParams(m_conn, "SELECT set_config('TimeZone', $1, false)", 1, nullptr, param, nullptr,
                                   nullptr, 0);
        PQclear(r);   // an unknown zone name keeps the server's
    }
}

PostgresBackend::~PostgresBackend()
{
    close();
}

QString PostgresBackend::driver() const
{
    return u"postgresql"_s;
}

QString PostgresBackend::sessionUser() const
{
    return m_conn ? QString::fromUtf8(PQuser(m_conn)) : QString();
}

void PostgresBackend::close()
{
    if (m_cancel)
        PQfreeCancel(m_cancel);
    m_cancel = nullptr;
    if (m_conn)
        PQfinish(m_conn);
    m_conn = nullptr;
    m_prepared.clear();
    m_streaming = nullptr;
}

Error PostgresBackend::failure(const pg_result *result)
{
    if (PQstatus(m_conn) == CONNECTION_BAD) {
        m_lost = true;
        return connectionLost(QString::fromUtf8(PQerrorMessage(m_conn)));
    }
    return postgresError(result);
}

void PostgresBackend::interrupt()
{
    char error[256];
    if (m_cancel)
        PQcancel(m_cancel, error, sizeof error);   // a statement that has ended ignores it
}

void PostgresBackend::awaitResult()
{
    bool cancelled = false;
    while (PQisBusy(m_conn)) {
        pollfd server{PQsocket(m_conn), POLLIN, 0};
        const int ready = ::poll(&server, 1, int(kProgressInterval.count()));
        if (ready < 0 && errno != EINTR)
            return;   // PQgetResult waits and reports what went wrong
        if (ready > 0 && !PQconsumeInput(m_conn))
            return;
        if (!cancelled && !m_progress.mayGoOn()) {
            interrupt();
            cancelled = true;
        }
    }
}

Error PostgresBackend::sendFailure()
{
    m_lost = PQstatus(m_conn) == CONNECTION_BAD;
    return m_lost ? connectionLost(QString::fromUtf8(PQerrorMessage(m_conn)))
                  : Error(QString::fromUtf8(PQerrorMessage(m_conn)));
}

void PostgresBackend::streamEnded(PostgresCursor *cursor)
{
    if (m_streaming == cursor)
        m_streaming = nullptr;
}

void PostgresBackend::finishStream()
{
    if (!isOpen())
        throw notConnected();
    m_progress.refuseNestedStatement();
    if (m_streaming)
        m_streaming->drain();
    applyLockTimeout();
    keepStandardStrings();
}

// Quotes in literals are doubled (the lookups' search texts among them): a
// backslash must stay a plain character. The server reports every change of
// the setting, so checking costs nothing; a change (set_config() in a
// statement or a routine) is undone before the next statement runs.
bool PostgresBackend::keepStandardStrings()
{
    const char *value = PQparameterStatus(m_conn, "standard_conforming_strings");
    if (value && qstrcmp(value, "on") == 0)
        return false;
    exec("SET standard_conforming_strings = on");
    return true;
}

// A row another session holds is waited for as long as the layer's lock
// timeout, then the statement fails with ORA-00054 (SQLSTATE 55P03), as on
// the embedded backend; the server alone would wait for ever.
void PostgresBackend::applyLockTimeout()
{
    const int timeout = lockTimeout();
    if (timeout == m_lockTimeout)
        return;
    exec(QByteArray("SET lock_timeout = " + QByteArray::number(timeout)).constData());
    m_lockTimeout = timeout;
}

void PostgresBackend::exec(const char *sql)
{
    PGresult *r = PQexec(m_conn, sql);
    ResultGuard guard{r};
    const auto status = PQresultStatus(r);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw failure(r);
}

PostgresBackend::Bound PostgresBackend::bind(const QStringList &names, const std::vector<Param> *params) const
{
    Bound b;
    const auto n = std::size_t(names.size());
    b.types.assign(n, kUnknown);
    b.values.resize(n);
    b.nulls.assign(n, true);
    b.formats.assign(n, 0);
    b.texts.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const Param *p = findParam(params, names[qsizetype(i)]);
        if (!p || !p->isBound() || p->isNull())
            continue;
        const QVariant &v = p->value();
        FieldType type = p->dataType();
        if (type == FieldType::String || type == FieldType::Unknown) {
            switch (v.typeId()) {
            case QMetaType::Double:
            case QMetaType::Float:
                type = FieldType::Float;
                break;
            case QMetaType::Int:
            case QMetaType::LongLong:
            case QMetaType::UInt:
            case QMetaType::Bool:
                type = FieldType::Integer;
                break;
            case QMetaType::QDate:
            case QMetaType::QDateTime:
                type = FieldType::DateTime;
                break;
            case QMetaType::QByteArray:
                type = type == FieldType::Unknown ? FieldType::Blob : FieldType::String;
                break;
            default:
                type = FieldType::String;
            }
        }
        // A whole number goes as an integer, never as floating point: compared
        // with an integer column it keeps the column's index. As integer
        // (int4) when it fits, so decode(:n, 0, col, :n) keeps col's type and
        // the planner reads col = col as col IS NOT NULL instead of guessing
        // 0.5% of the rows (which made it pick nested loops on the report).
        auto wholeNumber = [&](qint64 n) {
            b.types[i] = n >= std::numeric_limits<qint32>::min() && n <= std::numeric_limits<qint32>::max() ? kInt4 : kInt8;
            b.values[i] = QByteArray::number(n);
        };
        switch (type) {
        case FieldType::Integer:
            wholeNumber(v.toLongLong());
            break;
        case FieldType::Float: {
            const double d = v.toDouble();
            if (d == std::trunc(d) && std::fabs(d) < 1e15) {
                wholeNumber(qint64(d));
            } else {
                b.types[i] = kNumeric;
                b.values[i] = QByteArray::number(d, 'g', QLocale::FloatingPointShortest);
            }
            break;
        }
        case FieldType::DateTime:
            b.types[i] = kTimestamp;
            b.values[i] = v.toDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s).toUtf8();
            break;
        case FieldType::Blob:
            b.types[i] = kBytea;
            b.values[i] = v.toByteArray();
            b.formats[i] = 1;
            break;
        default: {
            const QString text = v.toString();
            if (text.isEmpty())   // Oracle: '' is NULL
                continue;
            b.texts[i] = text;
            b.values[i] = text.toUtf8();
            break;
        }
        }
        b.nulls[i] = false;
    }
    return b;
}

const PostgresBackend::Prepared &PostgresBackend::prepare(const QString &sql, Bound &bound)
{
    const QString key = bound.signature() + u'|' + sql;
    if (const auto it = m_prepared.constFind(key); it != m_prepared.constEnd())
        return it.value();
    if (m_prepared.size() >= kMaxPrepared) {
        exec("DEALLOCATE ALL");
        m_prepared.clear();
    }
    Prepared p;
    p.name = "norda_" + QByteArray::number(++m_nextStatement);
    const QByteArray text = sql.toUtf8();
    std::vector<Oid> types = bound.types;
    PGresult *r = PQprepare(m_conn, p.name.constData(), text.constData(), int(types.size()), types.data());
    if (PQresultStatus(r) != PGRES_COMMAND_OK) {
        // A text parameter whose type nothing decides (concatenation): text.
        const char *state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
        const bool undecided = state && qstrcmp(state, "42P18") == 0;
        if (!undecided) {
            const Error e = failure(r);
            PQclear(r);
            throw e;
        }
        PQclear(r);
        for (Oid &t : types)
            if (t == kUnknown)
                t = kText;
        r = PQprepare(m_conn, p.name.constData(), text.constData(), int(types.size()), types.data());
        if (PQresultStatus(r) != PGRES_COMMAND_OK) {
            const Error e = failure(r);
            PQclear(r);
            throw e;
        }
    }
    PQclear(r);
    r = PQdescribePrepared(m_conn, p.name.constData());
    ResultGuard guard{r};
    if (PQresultStatus(r) != PGRES_COMMAND_OK)
        throw failure(r);
    for (int i = 0; i < PQnparams(r); ++i)
        p.parameterTypes.push_back(PQparamtype(r, i));
    for (int c = 0; c < PQnfields(r); ++c) {
        p.columns.push_back({QString::fromUtf8(PQfname(r, c)), fieldType(PQftype(r, c))});
        p.columnTypes.push_back(PQftype(r, c));
    }
    return m_prepared.insert(key, std::move(p)).value();
}

// Text bound where the server wants a number or a date: converted as the
// session's NLS settings say (the host database's formats).
void PostgresBackend::convertTexts(const Prepared &prepared, Bound &bound) const
{
    const ServerExtension *server = serverExtension();
    for (std::size_t i = 0; i < bound.texts.size() && i < prepared.parameterTypes.size(); ++i) {
        if (!bound.texts[i])
            continue;
        const Oid type = prepared.parameterTypes[i];
        if (!isNumberType(type) && !isDateType(type))
            continue;
        const FieldType wanted = isNumberType(type) ? FieldType::Float : FieldType::DateTime;
        const QVariant v = server ? server->convertBoundText(wanted, *bound.texts[i]) : QVariant(*bound.texts[i]);
        if (!v.isValid() || v.isNull()) {
            bound.nulls[i] = true;
        } else if (v.typeId() == QMetaType::Double) {
            bound.values[i] = QByteArray::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
        } else if (v.typeId() == QMetaType::QDateTime) {
            bound.values[i] = v.toDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s).toUtf8();
        } else {
            bound.values[i] = v.toString().toUtf8();
        }
    }
}

namespace {

struct Arguments {
    std::vector<const char *> values;
    std::vector<int> lengths;
};

Arguments arguments(const std::vector<QByteArray> &values, const std::vector<bool> &nulls)
{
    Arguments a;
    for (std::size_t i = 0; i < values.size(); ++i) {
        a.values.push_back(nulls[i] ? nullptr : values[i].constData());
        a.lengths.push_back(int(values[i].size()));
    }
    return a;
}

} // namespace

std::unique_ptr<Cursor> PostgresBackend::openCursor(const sql::Translation &translation,
                                                    const std::vector<Param> *params)
{
    finishStream();
    const QString &sql = translation.statements.front();
    Bound bound = bind(translation.parameters.front(), params);
    const Prepared &prepared = prepare(sql, bound);
    if (prepared.columns.empty())
        throw noResultSet();
    convertTexts(prepared, bound);
    const Arguments a = arguments(bound.values, bound.nulls);
    if (!PQsendQueryPrepared(m_conn, prepared.name.constData(), int(a.values.size()), a.values.data(),
                             a.lengths.data(), bound.formats.data(), 0))
        throw sendFailure();
    PQsetSingleRowMode(m_conn);
    auto cursor = std::make_unique<PostgresCursor>(*this, prepared.columns, prepared.columnTypes);
    m_streaming = cursor.get();
    return cursor;
}

int PostgresBackend::execute(const QString &sql, const QStringList &names, const std::vector<Param> *params)
{
    Bound bound = bind(names, params);
    const Prepared &prepared = prepare(sql, bound);
    convertTexts(prepared, bound);
    const Arguments a = arguments(bound.values, bound.nulls);
    if (!PQsendQueryPrepared(m_conn, prepared.name.constData(), int(a.values.size()), a.values.data(),
                             a.lengths.data(), bound.formats.data(), 0))
        throw sendFailure();
    // The first failure decides, else the last result (as PQexecPrepared).
    auto succeeded = [](const PGresult *r) {
        const auto status = PQresultStatus(r);
        return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
    };
    PGresult *outcome = nullptr;
    for (;;) {
        awaitResult();
        PGresult *r = PQgetResult(m_conn);
        if (!r)
            break;
        if (!outcome || succeeded(outcome))
            std::swap(outcome, r);
        PQclear(r);
    }
    if (!outcome)
        throw sendFailure();
    ResultGuard guard{outcome};
    if (!succeeded(outcome))
        throw failure(outcome);
    if (keepStandardStrings())
        throw Error(u"ORA-01031: insufficient privileges (standard_conforming_strings stays on)"_s, 1031);
    return QByteArray(PQcmdTuples(outcome)).toInt();
}

int PostgresBackend::run(const sql::Translation &translation, const std::vector<Param> *params)
{
    finishStream();
    if (translation.kind == sql::Translation::Kind::Statement)
        return execute(translation.statements.front(), translation.parameters.front(), params);
    // A block is all or nothing, inside the caller's transaction if there is one.
    const bool own = PQtransactionStatus(m_conn) == PQTRANS_IDLE;
    exec(own ? "BEGIN" : "SAVEPOINT ora_block");
    int changes = 0;
    try {
        for (qsizetype i = 0; i < translation.statements.size(); ++i)
            changes += execute(translation.statements[i], translation.parameters[std::size_t(i)], params);
    } catch (...) {
        if (isOpen())
            PQclear(PQexec(m_conn, own ? "ROLLBACK" : "ROLLBACK TO SAVEPOINT ora_block; RELEASE SAVEPOINT ora_block"));
        throw;
    }
    exec(own ? "COMMIT" : "RELEASE SAVEPOINT ora_block");
    return changes;
}

} // namespace db
