#include "testsupport/host_database.h"

#include "db/connection.h"
#include "db/database.h"
#include "db/session.h"
#include "hostdb/demo_data.h"
#include "hostdb/schema.h"

#include <sqlite3.h>
#include <stdexcept>

namespace testsupport {

namespace {

QString translatedName(const QString &table)
{
    QString name = table.trimmed().toLower();
    name.replace(QLatin1Char('.'), QStringLiteral("__"));
    return name;
}

[[noreturn]] void sqliteFailure(sqlite3 *db, const QString &what)
{
    throw std::runtime_error(what.toStdString() + ": " + sqlite3_errmsg(db));
}

void bindVariant(sqlite3_stmt *stmt, int index, const QVariant &value)
{
    if (!value.isValid() || value.isNull()) {
        sqlite3_bind_null(stmt, index);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        sqlite3_bind_int64(stmt, index, value.toLongLong());
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        sqlite3_bind_double(stmt, index, value.toDouble());
        return;
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        sqlite3_bind_blob(stmt, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        return;
    }
    default:
        break;
    }
    QString text;
    if (value.typeId() == QMetaType::QDate)
        text = storedDate(value.toDate().startOfDay());
    else if (value.typeId() == QMetaType::QDateTime)
        text = storedDate(value.toDateTime());
    else
        text = value.toString();
    const QByteArray utf8 = text.toUtf8();
    sqlite3_bind_text(stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

} // namespace

QString storedDate(const QDateTime &value)
{
    return value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

HostDatabase::HostDatabase() : HostDatabase(Options{}) {}

HostDatabase::HostDatabase(const Options &options)
{
    if (!m_dir.isValid())
        throw std::runtime_error("no temporary folder");
    m_path = m_dir.filePath(QStringLiteral("host.db"));
    hostdb::createDatabase(m_path);
    if (options.demoData) {
        hostdb::DemoOptions demo;
        demo.orders = options.orders;
        demo.seed = options.seed;
        demo.endDate = options.endDate;
        hostdb::generateDemoData(m_path, demo);
    }
    m_connection = db::Session::defaultSession().openConnection(QStringLiteral("sqlite"), m_path, options.user);
    // A throw-away file: no waiting for the disk on every statement.
    sqlite3_exec(m_connection->sqliteHandle(), "PRAGMA synchronous = OFF; PRAGMA journal_mode = MEMORY", nullptr,
                 nullptr, nullptr);
}

HostDatabase::~HostDatabase()
{
    m_database.reset();
    for (db::Connection *other : m_others)
        db::Session::defaultSession().closeConnection(other);
    db::Session::defaultSession().closeConnection(m_connection);
}

db::Connection &HostDatabase::openConnection(const QString &user)
{
    m_others.push_back(db::Session::defaultSession().openConnection(QStringLiteral("sqlite"), m_path, user));
    return *m_others.back();
}

db::Database &HostDatabase::database()
{
    if (!m_database) {
        m_database = std::make_unique<db::Database>(QStringLiteral("Data_Base"));
        m_database->adoptHandle(m_connection);
    }
    return *m_database;
}

void HostDatabase::insert(const QString &table, std::initializer_list<std::pair<QString, QVariant>> columns,
                          db::Connection *on)
{
    QStringList names, marks;
    for (const auto &column : columns) {
        names << column.first;
        marks << QStringLiteral("?");
    }
    const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(translatedName(table), names.join(QStringLiteral(", ")),
                                 marks.join(QStringLiteral(", ")));
    sqlite3 *db = (on ? on : m_connection)->sqliteHandle();
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK)
        sqliteFailure(db, sql);
    int index = 1;
    for (const auto &column : columns)
        bindVariant(stmt, index++, column.second);
    const int rc = sqlite3_step(stmt);
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE)
        sqliteFailure(db, sql);
}

QVariant HostDatabase::scalar(const QString &sql, db::Connection *on) const
{
    sqlite3 *db = (on ? on : m_connection)->sqliteHandle();
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK)
        sqliteFailure(db, sql);
    QVariant result;
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
        switch (sqlite3_column_type(stmt, 0)) {
        case SQLITE_INTEGER:
            result = qint64(sqlite3_column_int64(stmt, 0));
            break;
        case SQLITE_FLOAT:
            result = sqlite3_column_double(stmt, 0);
            break;
        case SQLITE_TEXT:
            result = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)),
                                       sqlite3_column_bytes(stmt, 0));
            break;
        case SQLITE_BLOB:
            result = QByteArray(static_cast<const char *>(sqlite3_column_blob(stmt, 0)),
                                sqlite3_column_bytes(stmt, 0));
            break;
        default:
            result = QVariant(QMetaType(QMetaType::QString));
            break;
        }
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        sqliteFailure(db, sql);
    return result;
}

} // namespace testsupport
