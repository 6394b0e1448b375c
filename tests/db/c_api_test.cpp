// The C interface that host applications use.
#include "db/connection.h"
#include "db/session.h"
#include "nordadb.h"
#include "scratch_database.h"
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
        {u"host=/tmp/x bogus=1"_s, "sqlite"},             // every key must be libpq's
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
