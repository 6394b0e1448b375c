// The C interface that host applications use.
#include "db/connection.h"
#include "db/error.h"
#include "db/session.h"
#include "nordadb.h"
#include "scratch_database.h"
#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

using CApi = ScratchDatabase;

TEST_F(CApi, OpenExecErrorClose)
{
    const QByteArray path = file().toUtf8();
    nordadb_handle *h = nordadb_open("sqlite", path.constData(), "host");
    ASSERT_NE(h, nullptr) << nordadb_last_error(nullptr);
    // The handle is a connection of the default session.
    EXPECT_TRUE(db::Session::defaultSession().owns(reinterpret_cast<db::Connection *>(h)));

    EXPECT_EQ(nordadb_exec(h, "create table t (x integer)"), 0);
    EXPECT_STREQ(nordadb_last_error(h), "");
    EXPECT_EQ(nordadb_exec(h, "BEGIN INSERT INTO t VALUES (1); INSERT INTO t VALUES (2); END;"), 0);
    EXPECT_EQ(nordadb_exec(h, "insert into missing values (1)"), -1);
    EXPECT_STREQ(nordadb_last_error(h), "ORA-00942: table or view does not exist (MISSING)");
    EXPECT_EQ(nordadb_exec(h, "select 1/0 from dual"), -1);
    EXPECT_STREQ(nordadb_last_error(h), "ORA-01476: divisor is equal to zero");
    EXPECT_EQ(nordadb_exec(h, "commit"), 0);   // nothing to commit is no error, as in Oracle
    EXPECT_EQ(nordadb_exec(h, "delete t where x = 1"), 0);
    EXPECT_STREQ(nordadb_last_error(h), "");
    nordadb_close(h);
    EXPECT_EQ(nordadb_exec(h, "select 1 from dual"), -1);   // a closed handle is refused, not used
    nordadb_close(nullptr);
}

TEST_F(CApi, MissingFileIsReportedAndNotCreated)
{
    const QString missing = file() + u".nope"_s;
    EXPECT_EQ(nordadb_open("sqlite", missing.toUtf8().constData(), "host"), nullptr);
    const QString error = QString::fromUtf8(nordadb_last_error(nullptr));
    EXPECT_TRUE(error.contains(missing) && error.contains(u"does not exist"_s)) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(missing));

    EXPECT_EQ(nordadb_open("oracle", file().toUtf8().constData(), "host"), nullptr);
    EXPECT_TRUE(QString::fromUtf8(nordadb_last_error(nullptr)).contains(u"driver"_s));

    nordadb_handle *created = nordadb_create("sqlite", missing.toUtf8().constData(), "host");
    ASSERT_NE(created, nullptr);
    EXPECT_TRUE(QFileInfo::exists(missing));
    nordadb_close(created);
}

TEST_F(CApi, FileThatIsNoDatabaseIsRefused)
{
    QFile junk(file() + u".txt"_s);
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    EXPECT_EQ(nordadb_open("sqlite", junk.fileName().toUtf8().constData(), "host"), nullptr);
    EXPECT_TRUE(QString::fromUtf8(nordadb_last_error(nullptr)).contains(u"not a usable database"_s));
}

TEST_F(CApi, EmptyFileNamesTheTableItLacks)
{
    QFile empty(file() + u".empty"_s);
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    nordadb_handle *h = nordadb_open("sqlite", empty.fileName().toUtf8().constData(), "host");
    ASSERT_NE(h, nullptr) << nordadb_last_error(nullptr);
    EXPECT_EQ(nordadb_exec(h, "select * from norda_ven.comissao"), -1);
    EXPECT_STREQ(nordadb_last_error(h), "ORA-00942: table or view does not exist (NORDA_VEN.COMISSAO)");
    nordadb_close(h);
}

} // namespace

namespace {

// Which backend a database named on a command line or in the C interface
// goes to: a file name may hold '=' and still be a file.
TEST_F(CApi, FileOrServerConnectionByName)
{
    const QString folder = QFileInfo(file()).absolutePath();
    // Existing files, named like connection strings.
    for (const QString &name : {u"dbname=norda"_s, u"host=x port=1"_s}) {
        QFile f(folder + u'/' + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    struct Case {
        QString name;
        const char *driver;
    };
    const Case cases[] = {
        {u"norda.db"_s, "sqlite"},
        {u"a=b.db"_s, "sqlite"},                          // no libpq keyword "a"
        {u"/srv/dados/base=2024/norda.db"_s, "sqlite"},
        {u"norda.db?mode=ro"_s, "sqlite"},
        {u"base=2024 copia.db"_s, "sqlite"},               // no libpq keyword at all
        {u""_s, "sqlite"},
        {folder + u"/dbname=norda"_s, "sqlite"},          // an existing file is a file
        {folder + u"/host=x port=1"_s, "sqlite"},
        {u"host=/tmp/x port=5432 dbname=norda"_s, "postgresql"},
        {u"dbname = norda user='demo'"_s, "postgresql"},
        {u"service=norda"_s, "postgresql"},
        {u"postgresql://demo@localhost/norda"_s, "postgresql"},
        {u"postgres:///norda?host=/tmp/x"_s, "postgresql"},
        {u"  postgresql://localhost/norda"_s, "postgresql"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(db::driverForConnectString(c.name), QString::fromLatin1(c.driver)) << c.name.toStdString();

    // Meant as a connection string but misspelt: an error, never a file.
    for (const QString &name : {u"host=/tmp/x bogus=1"_s, u"host=/tmp/x dbname"_s, u"dbname=norda pasword=x"_s}) {
        try {
            db::driverForConnectString(name);
            ADD_FAILURE() << "taken as a name: " << name.toStdString();
        } catch (const db::Error &e) {
            EXPECT_TRUE(e.message().startsWith(u"ORA-12154"_s)) << e.message().toStdString();
        }
    }
}

// Passwords never reach a message, however libpq quotes the string it could
// not read or use; and a misspelt string creates no file.
TEST_F(CApi, PasswordsAreMaskedInConnectionErrors)
{
    QDir::setCurrent(QFileInfo(file()).absolutePath());
    const QStringList before = QDir().entryList(QDir::Files);
    const char *const strings[] = {
        "postgresql://norda:Sec%zzret1@/norda?host=/nonexistent",                 // bad percent-encoding
        "postgresql://norda:Sec%21ret1@/norda?host=/nonexistent",                 // no server there
        "host=/nonexistent dbnme=norda password=Sec%zzret1",                      // misspelt keyword
        "host=/nonexistent dbname=norda password='Sec%zzret1' connect_timeout=x", // bad value
        "postgresql:///norda?host=/nonexistent&password=Sec%zzret1&bogus=1",      // unknown parameter
    };
    for (const char *connect : strings) {
        EXPECT_EQ(nordadb_open(nullptr, connect, "norda"), nullptr) << connect;
        const QString error = QString::fromUtf8(nordadb_last_error(nullptr));
        EXPECT_TRUE(error.startsWith(u"ORA-"_s)) << error.toStdString();
        for (const char *secret : {"Sec%zzret1", "Sec%21ret1", "Sec!ret1", "zzret", "ret1"})
            EXPECT_FALSE(error.contains(QLatin1String(secret))) << connect << " -> " << error.toStdString();
    }
    EXPECT_EQ(QDir().entryList(QDir::Files), before) << "a file was made";
}

// Text from the host must be UTF-8: a Latin-1 byte is refused, not stored
// as a replacement character.
TEST_F(CApi, InvalidUtf8IsRefused)
{
    nordadb_handle *h = nordadb_create("sqlite", file().toUtf8().constData(), "host");
    ASSERT_NE(h, nullptr) << nordadb_last_error(nullptr);
    ASSERT_EQ(nordadb_exec(h, "create table t (cidade varchar2(40))"), 0);
    EXPECT_EQ(nordadb_exec(h, "insert into t (cidade) values ('S\xE3o Paulo')"), -1);
    EXPECT_TRUE(QString::fromUtf8(nordadb_last_error(h)).startsWith(u"ORA-29275"_s)) << nordadb_last_error(h);
    EXPECT_EQ(nordadb_exec(h, "select 1/0 from t"), 0) << "a row was stored: " << nordadb_last_error(h);
    EXPECT_EQ(nordadb_exec(h, "insert into t (cidade) values ('S\xC3\xA3o Paulo')"), 0);
    EXPECT_EQ(nordadb_open("sqlite", "\xFF.db", "host"), nullptr);
    EXPECT_TRUE(QString::fromUtf8(nordadb_last_error(nullptr)).startsWith(u"ORA-29275"_s));
    nordadb_close(h);
}

// What Oracle SQL cannot say through the C interface is refused, also when
// only the database engine sees it (EXPLAIN of a PRAGMA still sets it), and
// the file stays a working database.
TEST_F(CApi, StatementsThatReachBeyondOracleSqlAreRefused)
{
    const QString other = file() + u".other"_s;
    const QByteArray path = file().toUtf8();
    nordadb_handle *h = nordadb_create("sqlite", path.constData(), "host");
    ASSERT_NE(h, nullptr) << nordadb_last_error(nullptr);
    ASSERT_EQ(nordadb_exec(h, "create table t (x integer)"), 0);
    const struct {
        QByteArray sql;
        const char *error;
    } cases[] = {
        {"PRAGMA writable_schema = 1", "ORA-00900"},
        {"explain pragma writable_schema = 1", "ORA-01031"},
        {"update sqlite_master set sql = 'x' where name = 't'", "ORA-"},
        {"ATTACH DATABASE '" + other.toUtf8() + "' AS o", "ORA-00900"},
        {"VACUUM INTO '" + other.toUtf8() + "'", "ORA-00900"},
        {"select load_extension('x') from dual", "ORA-01031"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(nordadb_exec(h, c.sql.constData()), -1) << c.sql.constData();
        EXPECT_TRUE(QString::fromUtf8(nordadb_last_error(h)).startsWith(QLatin1String(c.error)))
            << c.sql.constData() << " -> " << nordadb_last_error(h);
    }
    EXPECT_EQ(nordadb_exec(h, "insert into t (x) values (1)"), 0);
    nordadb_close(h);
    EXPECT_FALSE(QFileInfo::exists(other));
    h = nordadb_open("sqlite", path.constData(), "host");
    ASSERT_NE(h, nullptr) << nordadb_last_error(nullptr);
    EXPECT_EQ(nordadb_exec(h, "delete t where x = 1"), 0);
    nordadb_close(h);
}

// The C interface without a driver: a new file named "a=b.db" is created and
// opened as SQLite, never sent to libpq as a connection string.
TEST_F(CApi, FileNamedLikeAKeyValuePairOpensAsSqlite)
{
    const QString path = QFileInfo(file()).absolutePath() + u"/a=b.db"_s;
    const QByteArray name = path.toUtf8();
    nordadb_handle *h = nordadb_create(nullptr, name.constData(), "host");
    ASSERT_NE(h, nullptr) << nordadb_last_error(nullptr);
    EXPECT_EQ(reinterpret_cast<db::Connection *>(h)->driver(), u"sqlite"_s);
    EXPECT_EQ(nordadb_exec(h, "create table t (x integer)"), 0);
    nordadb_close(h);
    EXPECT_TRUE(QFileInfo(path).isFile());
    h = nordadb_open(nullptr, name.constData(), "host");
    ASSERT_NE(h, nullptr) << nordadb_last_error(nullptr);
    EXPECT_EQ(nordadb_exec(h, "select x from t"), 0);
    nordadb_close(h);
}

} // namespace
