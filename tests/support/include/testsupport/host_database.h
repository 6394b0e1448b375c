#pragma once
#include <QDate>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace db {
class Connection;
class Database;
class Param;
}

namespace testsupport {

// The database engine a fixture runs on.
enum class Backend { Sqlite, Postgres };

// The test run's private PostgreSQL server (the CTest fixture "postgres",
// started by scripts/pg_cluster.sh): its libpq keywords (host, port),
// or empty when the run has none (a test binary started by hand).
QString postgresServer();
const char *backendName(Backend backend);   // "sqlite", "postgresql"

// A host database for one test: a fresh file with the project's schema in a
// temporary folder (removed afterwards), optionally filled by the demo-data
// generator, and a connection of the process's default session on it.
// On PostgreSQL: a fresh database on the run's private server, copied from a
// template made once per set of options, with a login named after the user
// (member of NORDA_USER; in tests it may also write the host's tables);
// dropped afterwards.
//
//   testsupport::HostDatabase hdb;                       // small seeded demo data, user DEMO
//   testsupport::HostDatabase empty({.demoData = false}); // schema only
//   hdb.database();          // alias "Data_Base" adopting the connection
//   hdb.insert(u"norda_ven.equipe_venda"_s, {{u"id_equipe_venda"_s, 9}, ...});
//   hdb.scalar(u"select count(*) from norda__clausula_in"_s);
//
// Demo data (see hostdb/demo_data.h): end date 30/11/2026, so the demo period
// is 01/12/2025 to 30/11/2026; users DEMO, GERENTE, VENDEDOR.
// Foreign keys are enforced on the connection: insert parents first.
class HostDatabase {
public:
    struct Options {
        bool demoData = true;
        int orders = 80;
        quint64 seed = 7;
        QDate endDate = QDate(2026, 11, 30);
        QString user = QStringLiteral("DEMO");
        Backend backend = Backend::Sqlite;
    };

    HostDatabase();
    explicit HostDatabase(const Options &options);
    ~HostDatabase();
    HostDatabase(const HostDatabase &) = delete;
    HostDatabase &operator=(const HostDatabase &) = delete;

    // The database file, or the PostgreSQL connection string (no user).
    QString path() const { return m_path; }
    Backend backend() const { return m_backend; }
    db::Connection &connection() const { return *m_connection; }

    // Another connection of the default session on the same file, as another
    // user; closed with the fixture.
    db::Connection &openConnection(const QString &user);

    // The connection component with the alias "Data_Base", adopting
    // connection(); made on first use, destroyed with the fixture.
    db::Database &database();

    // Inserts one row on connection() (so session-private tables work too).
    // table: Oracle name ("norda_fin.conta_corrente_agente") or translated.
    // Values: integers, doubles, text, QDate/QDateTime (stored in the date
    // form 'YYYY-MM-DD HH:MM:SS'), QByteArray (blob), null QVariant (NULL).
    void insert(const QString &table, std::initializer_list<std::pair<QString, QVariant>> columns,
                db::Connection *on = nullptr);

    // First column of the first row of a plain SQLite statement (translated
    // names, no parameters) on connection() or on; invalid QVariant for none.
    // On PostgreSQL the statement is Oracle SQL run through the layer.
    QVariant scalar(const QString &sql, db::Connection *on = nullptr) const;

    // The backend's own SQL with the owner's rights on this test's database:
    // on SQLite through the connection's handle, on PostgreSQL as the
    // server's administrator (a test's own tables and views, in the host's
    // schemas too; grant them to norda_user). Waits at most 10 s for a lock.
    void executeAsOwner(const QString &backendSql);

    // Oracle SQL through the database layer, on either backend: a statement
    // without result, and the first column of every row as text.
    void execute(const QString &oracleSql, db::Connection *on = nullptr);
    QStringList column(const QString &oracleSql, db::Connection *on = nullptr);

private:
    void createOnServer(const Options &options);
    db::Database &layerAlias(db::Connection *on);

    Backend m_backend = Backend::Sqlite;
    QTemporaryDir m_dir;
    QString m_path;
    QString m_serverDatabase;   // PostgreSQL: the database to drop
    std::vector<std::pair<db::Connection *, std::unique_ptr<db::Database>>> m_aliases;
    db::Connection *m_connection = nullptr;
    std::vector<db::Connection *> m_others;
    std::unique_ptr<db::Database> m_database;
};

// Binds a value by its type: integers, doubles, text, QDate/QDateTime,
// QByteArray (blob); an invalid or null QVariant binds NULL.
void bindValue(db::Param &p, const QVariant &value);

// Date-time text as the host database stores it.
QString storedDate(const QDateTime &value);

} // namespace testsupport
