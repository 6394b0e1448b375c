// What belongs to one database session: key lists, session parameters, the
// current company, the accounting work table; and the role password.
#include "db/connection.h"
#include "db/database.h"
#include "db/error.h"
#include "db/query.h"
#include "nordadb.h"
#include "testsupport/both_backends.h"
#include "testsupport/host_database.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using testsupport::Backend;
using testsupport::HostDatabase;

namespace {

// Password of NORDA_USER while neither NORDA_ROLE_PASSWORD nor NORDA_SETTINGS_FILE is set;
// RolePassword clears both before each test.
const QString kDefaultPassword = QStringLiteral("N7LE6WCX8D8C9I1P6T8C8Y6S0C4AG");

// Tests that run on both backends.
class OnBothBackends : public testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        NORDA_SKIP_WITHOUT_SERVER(GetParam());
    }
};

class SessionIsolation : public OnBothBackends {};

// Both sessions make their writes first and are queried afterwards, so a leak in either direction
// shows up as a wrong value or count.
TEST_P(SessionIsolation, TwoConnectionsNeverSeeEachOthersSessionRows)
{
    HostDatabase hdb({.demoData = false, .user = QStringLiteral("ANA"), .backend = GetParam()});
    db::Connection &ana = hdb.connection();
    db::Connection &bia = hdb.openConnection(QStringLiteral("BIA"));

    // Same list key, same parameter name, different companies and work rows.
    ana.execute(QStringLiteral("INSERT INTO NORDA.CLAUSULA_IN (CHAVE, CARACTER) VALUES (10, '10')"));
    // BIA gets two rows under key 10 and ANA one, so the lists differ in length as well as in
    // content.
    bia.execute(QStringLiteral("INSERT INTO NORDA.CLAUSULA_IN (CHAVE, CARACTER) VALUES (10, '20')"));
    bia.execute(QStringLiteral("INSERT INTO NORDA.CLAUSULA_IN (CHAVE, CARACTER) VALUES (10, '30')"));
    ana.execute(QStringLiteral("INSERT INTO norda.norda_session (name, c_value, n_value) VALUES ('*BDE*LANGUAGE', '3', 1)"));
    ana.execute(QStringLiteral("BEGIN NORDA.PKG_NORDA.SET_EMPRESA(1); END;"));
    bia.execute(QStringLiteral("BEGIN NORDA.PKG_NORDA.SET_EMPRESA(101); END;"));
    // The insert names no connection; the table below expects the row in ANA's session and not in
    // BIA's.
    hdb.insert(QStringLiteral("norda_fis.inconsistencia_contabilizacao"),
               {{QStringLiteral("codigo_empresa"), 1}, {QStringLiteral("descricao_erro"), QStringLiteral("da Ana")}});

    struct Check {
        const char *sql, *ana, *bia;
    };
    // Expected texts are a column's values joined by commas. The "order by 1" keeps BIA's two rows
    // in the fixed order "20,30".
    const Check checks[] = {
        {"select caracter from norda.clausula_in where chave = 10 order by 1", "10", "20,30"},
        {"select count(*) from norda.norda_session where name = '*BDE*LANGUAGE'", "1", "0"},
        {"select NORDA.PKG_NORDA.Get_Empresa from dual", "1", "101"},
        {"select count(*) from norda_fis.inconsistencia_contabilizacao", "1", "0"},
        {"select USER from dual", "ANA", "BIA"},
    };
    for (const Check &c : checks) {
        const QString sql = QString::fromLatin1(c.sql);
        EXPECT_EQ(hdb.column(sql, &ana).join(u','), QString::fromLatin1(c.ana)) << c.sql;
        EXPECT_EQ(hdb.column(sql, &bia).join(u','), QString::fromLatin1(c.bia)) << c.sql;
    }

    // A new connection starts empty and without a current company.
    db::Connection &fresh = hdb.openConnection(QStringLiteral("ANA"));
    // The new session has the same user name as one that is still open and holds a row, so a count
    // of 0 shows that the rows belong to the connection and not to the user.
    EXPECT_EQ(hdb.column(QStringLiteral("select count(*) from norda.clausula_in"), &fresh).join(u','), u"0");
    EXPECT_EQ(hdb.column(QStringLiteral("select NORDA.PKG_NORDA.Get_Empresa from dual"), &fresh).join(u','),
              u"<null>");
}

NORDA_INSTANTIATE_ON_BOTH_BACKENDS(SessionIsolation);

// A plain TEST, so it runs once on HostDatabase's default backend. It relies on typeof, which is
// an SQLite function.
TEST(SessionIsolation, KeyListValueTextsFollowTheSessionFormats)
{
    HostDatabase hdb({.demoData = false});
    // Each case sets either stored or error and leaves the other null; error decides which branch
    // of the loop runs.
    struct Case {
        const char *column, *text, *stored, *error;
    };
    // With a comma present, the dot groups thousands: "1.234,56" is stored as 1234.56, while "2.5"
    // alone stays 2.5. Slashed dates are day first, so 01/02/2026 becomes 2026-02-01. "1O" ends in
    // a letter, and 31/02/2026 is not a calendar day.
    const Case cases[] = {
        {"NUMERO", "10", "integer 10", nullptr},
        {"NUMERO", "2,5", "real 2.5", nullptr},
        {"NUMERO", "1.234,56", "real 1234.56", nullptr},
        {"NUMERO", "2.5", "real 2.5", nullptr},
        {"NUMERO", "  -7 ", "integer -7", nullptr},
        {"NUMERO", "1O", nullptr, "ORA-01722"},
        {"DATA", "31/12/2025", "text 2025-12-31 00:00:00", nullptr},
        {"DATA", "01/02/2026 13:45:10", "text 2026-02-01 13:45:10", nullptr},
        {"DATA", "2026-02-01", "text 2026-02-01 00:00:00", nullptr},
        {"DATA", "31/02/2026", nullptr, "ORA-01861"},
        {"DATA", "ontem", nullptr, "ORA-01861"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // The checks below read the table without a filter, so the previous case's row has to go
        // first.
        hdb.connection().execute(QStringLiteral("DELETE NORDA.CLAUSULA_IN WHERE CHAVE = 1"));
        db::Query q;
        q.setDatabaseName(QStringLiteral("Data_Base"));
        hdb.database();
        // A column name cannot be a bound parameter, so it is put into the text. The value is
        // bound as a string even for NUMERO and DATA, which leaves the conversion to the code
        // under test.
        q.setSql(QStringLiteral("INSERT INTO NORDA.CLAUSULA_IN ( CHAVE , \n%1 ) \nVALUES ( :CHAVE , :DADOS )")
                     .arg(QString::fromLatin1(c.column)));
        q.paramByName(QStringLiteral("CHAVE")).setAsInteger(1);
        q.paramByName(QStringLiteral("DADOS")).setAsString(QString::fromLatin1(c.text));
        if (c.error) {
            try {
                q.execSql();
                ADD_FAILURE() << "accepted";
            } catch (const db::Error &e) {
                // Compares the start of the message, so the case table needs to hold just the
                // error code.
                EXPECT_TRUE(e.message().startsWith(QString::fromLatin1(c.error))) << e.message().toStdString();
            }
            // A refused value must leave no row behind, not even one with a null in the column.
            EXPECT_EQ(hdb.scalar(QStringLiteral("select count(*) from norda__clausula_in")).toInt(), 0);
            continue;
        }
        q.execSql();
        const QString column = QString::fromLatin1(c.column).toLower();
        // The storage class is compared together with the value: "10" has to arrive as an integer
        // and "2,5" as a real, which the value alone would not prove.
        EXPECT_EQ(hdb.scalar(QStringLiteral("select typeof(%1) || ' ' || %1 from norda__clausula_in").arg(column))
                      .toString(),
                  QString::fromLatin1(c.stored));
    }
}

// Environment variables belong to the whole process, so both password sources are cleared before
// and after each test.
class RolePassword : public OnBothBackends {
protected:
    void SetUp() override
    {
        OnBothBackends::SetUp();
        qunsetenv("NORDA_ROLE_PASSWORD");
        qunsetenv("NORDA_SETTINGS_FILE");
    }
    void TearDown() override
    {
        // The settings file lies in a temporary directory that is gone once the test body ends; a
        // variable left set would point later tests at a missing file.
        qunsetenv("NORDA_ROLE_PASSWORD");
        qunsetenv("NORDA_SETTINGS_FILE");
    }

    // The text of the failure, or empty when the role was enabled.
    static QString enable(db::Connection &c, const QString &role, const QString &password)
    {
        try {
            c.execute(QStringLiteral("SET ROLE %1 IDENTIFIED BY %2").arg(role, password));
            return {};
        } catch (const db::Error &e) {
            // Checked on each refusal, whatever its cause: neither the exception nor the
            // connection's last error may repeat the password.
            EXPECT_FALSE(QString::fromUtf8(e.what()).contains(password));
            EXPECT_FALSE(c.lastError().contains(password));
            return e.message();
        }
    }
};

// Sources are added one at a time while the earlier ones stay in place, so each step shows which
// one takes precedence. The same connection is used throughout, so a changed source has to take
// effect without reconnecting.
TEST_P(RolePassword, DefaultEnvironmentAndSettingsFile)
{
    HostDatabase hdb({.demoData = false, .backend = GetParam()});
    db::Connection &c = hdb.connection();
    const QString wrong = QStringLiteral("SENHAERRADA123");
    const QString refused = QStringLiteral("ORA-01979: missing or invalid password for role 'NORDA_USER'");

    EXPECT_EQ(enable(c, QStringLiteral("NORDA_USER"), kDefaultPassword), QString());
    // The role name is matched without regard to case.
    EXPECT_EQ(enable(c, QStringLiteral("norda_user"), kDefaultPassword), QString());
    EXPECT_EQ(enable(c, QStringLiteral("NORDA_USER"), wrong), refused);
    // Drops the last of the 29 characters: a matching beginning is not enough.
    EXPECT_EQ(enable(c, QStringLiteral("NORDA_USER"), kDefaultPassword.left(28)), refused);
    // An unknown role gets its own error even with a password that is right for NORDA_USER.
    EXPECT_EQ(enable(c, QStringLiteral("OUTRO_PAPEL"), kDefaultPassword),
              QStringLiteral("ORA-01919: role 'OUTRO_PAPEL' does not exist"));

    QTemporaryDir dir;
    const QString settings = dir.filePath(QStringLiteral("nordadb.ini"));
    QFile file(settings);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[role]\npassword=DOARQUIVO42\n");
    // Closing flushes the buffered text to disk before the library reads the file.
    file.close();
    qputenv("NORDA_SETTINGS_FILE", settings.toLocal8Bit());
    EXPECT_EQ(enable(c, QStringLiteral("NORDA_USER"), QStringLiteral("DOARQUIVO42")), QString());
    // A password from the file replaces the default instead of being accepted beside it.
    EXPECT_EQ(enable(c, QStringLiteral("NORDA_USER"), kDefaultPassword), refused);

    qputenv("NORDA_ROLE_PASSWORD", "DOAMBIENTE7");   // the environment wins over the file
    EXPECT_EQ(enable(c, QStringLiteral("NORDA_USER"), QStringLiteral("DOAMBIENTE7")), QString());
    EXPECT_EQ(enable(c, QStringLiteral("NORDA_USER"), QStringLiteral("DOARQUIVO42")), refused);
}

TEST_P(RolePassword, WrongPasswordThroughTheCInterfaceIsNotEchoed)
{
    HostDatabase hdb({.demoData = false, .user = QStringLiteral("ANA"), .backend = GetParam()});
    nordadb_handle *h = nordadb_open(testsupport::backendName(GetParam()), hdb.path().toUtf8().constData(), "ANA");
    // Stops here on a null handle, since the calls below use it.
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(nordadb_exec(h, "SET ROLE NORDA_USER IDENTIFIED BY SEGREDOERRADO99"), -1);
    const QString error = QString::fromUtf8(nordadb_last_error(h));
    EXPECT_TRUE(error.startsWith(QStringLiteral("ORA-01979"))) << error.toStdString();
    EXPECT_FALSE(error.contains(QStringLiteral("SEGREDOERRADO99")));
    nordadb_close(h);
}

NORDA_INSTANTIATE_ON_BOTH_BACKENDS(RolePassword);

} // namespace
