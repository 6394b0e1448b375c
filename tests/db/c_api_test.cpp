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
