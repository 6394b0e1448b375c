// The programs' command lines: every program answers --help with its usage
// and --version with its name and version, on standard output and with exit
// code 0 and nothing on standard error, whatever else is missing (a display,
// a runtime folder); the demo host says why a database cannot
// be used.
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(Programs, AnswerHelpAndVersion)
{
    const QString bin = qEnvironmentVariable("NORDA_BUILD_DIR") + u"/bin/"_s;
    struct Case {
        QString program;
        QString usageMentions;   // an option the usage names
    };
    const Case cases[] = {
        {u"ven111-report"_s, u"--empresa"_s},
        {u"ven111-demo-host"_s, u"--language"_s},
        {u"ven111-demo-db"_s, u"--orders"_s},
        {u"ven111-services"_s, u"--interface"_s},
    };
    for (const Case &c : cases) {
        for (const QString &option : {u"--help"_s, u"--version"_s}) {
            QProcess process;
            // Without a display or a runtime folder: the answer needs neither.
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.remove(u"XDG_RUNTIME_DIR"_s);
            environment.remove(u"DISPLAY"_s);
            process.setProcessEnvironment(environment);
            process.start(bin + c.program, {option});
            ASSERT_TRUE(process.waitForFinished(30000)) << c.program.toStdString();
            const QString out = QString::fromUtf8(process.readAllStandardOutput());
            const QString err = QString::fromUtf8(process.readAllStandardError());
            const QString where = c.program + u' ' + option + u": "_s + out + err;
            EXPECT_TRUE(err.isEmpty()) << where.toStdString();
            EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << where.toStdString();
            EXPECT_EQ(process.exitCode(), 0) << where.toStdString();
            if (option == u"--help")
                EXPECT_TRUE(out.contains(c.usageMentions)) << where.toStdString();
            else
                EXPECT_TRUE(out.contains(QRegularExpression(c.program + u".* \\d+\\.\\d+"_s))) << where.toStdString();
        }
    }
}

namespace {

struct HostRun {
    int exitCode = -1;
    QString errorText;
};

HostRun runDemoHost(const QString &database)
{
    QProcess process;
    process.start(qEnvironmentVariable("NORDA_BUILD_DIR") + u"/bin/ven111-demo-host"_s,
                  {u"--db"_s, database, u"--user"_s, u"DEMO"_s});
    process.waitForFinished(60000);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardError())};
}

// A SQLite file made by Python's own sqlite3 (no part of this system).
void python(const QString &script, QProcess &process)
{
    process.start(u"/usr/bin/python3"_s, {u"-c"_s, script});
}

} // namespace

// A database the host cannot use is named with what is wrong with it, in plain
// words, never as an Oracle error code; a wait for a lock is announced first.
TEST(Programs, DemoHostSaysWhyADatabaseCannotBeUsed)
{
    QTemporaryDir dir;
    const QString empty = dir.filePath(u"empty.db"_s), text = dir.filePath(u"notes.db"_s),
                  foreign = dir.filePath(u"other.db"_s), locked = dir.filePath(u"locked.db"_s);
    QFile(empty).open(QIODevice::WriteOnly);
    QFile notes(text);
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write(QByteArray("Lista de compras: picanha, alcatra, costela.\n").repeated(200));
    notes.close();
    QProcess maker;
    python(u"import sqlite3\nfor f in ['%1', '%2']:\n c = sqlite3.connect(f); c.execute('create table t(x)'); c.commit()"_s
               .arg(foreign, locked),
           maker);
    ASSERT_TRUE(maker.waitForFinished(30000) && maker.exitCode() == 0) << maker.readAllStandardError().toStdString();

    struct Case {
        QString database;
        QString says;
    };
    const Case cases[] = {
        {empty, u"is empty (0 bytes): it is not a database of this system"_s},
        {text, u"is not a database"_s},
        {foreign, u"is not a database of this system"_s},
        {dir.filePath(u"missing.db"_s), u"does not exist"_s},
    };
    for (const Case &c : cases) {
        const HostRun run = runDemoHost(c.database);
        EXPECT_EQ(run.exitCode, 1) << run.errorText.toStdString();
        EXPECT_TRUE(run.errorText.contains(c.says)) << run.errorText.toStdString();
        EXPECT_FALSE(run.errorText.contains(u"ORA-"_s)) << run.errorText.toStdString();
    }

    // Another program holds the file: the wait is announced, then the lock is named.
    QProcess holder;
    holder.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    python(u"import sqlite3,sys,time\nc=sqlite3.connect('%1', isolation_level=None)\nc.execute('begin exclusive')\n"
           "print('held', flush=True)\ntime.sleep(60)"_s.arg(locked),
           holder);
    ASSERT_TRUE(holder.waitForReadyRead(30000));
    const HostRun run = runDemoHost(locked);
    holder.kill();
    holder.waitForFinished();
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.errorText.startsWith(u"ven111-demo-host: opening the database"_s)) << run.errorText.toStdString();
    EXPECT_TRUE(run.errorText.contains(u"is locked by another program"_s)) << run.errorText.toStdString();
    EXPECT_FALSE(run.errorText.contains(u"ORA-"_s)) << run.errorText.toStdString();
}
