// The batch tool's files under faults: a full disk, a kill while writing, an
// output named as the database, a broken database. The previous file under
// the final name always stays whole, and the tool says what went wrong.
// Also: CSV text cells that a spreadsheet would run as formulas.
#include "commission_suite.h"
#include "testsupport/faults.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace Qt::StringLiterals;
using testsupport::fileContent;
using testsupport::writeFile;

namespace {

const QByteArray previous = "the previous file, still whole\n";

class Ven111OutputFaults : public ven111test::CommissionSuite {
protected:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QStringList entries() const { return QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden); }

    QTemporaryDir m_dir;
};

QByteArray digest(const QString &file)
{
    return QCryptographicHash::hash(fileContent(file), QCryptographicHash::Sha256);
}

const char *const outputOptions[] = {"--pdf", "--xlsx", "--csv", "--resumo-csv"};

} // namespace

TEST_F(Ven111OutputFaults, FullDiskFailsAndKeepsThePreviousFile)
{
    for (const char *option : outputOptions) {
        const QString out = path(u"out"_s);
        writeFile(out, previous);
        const ven111test::ToolRun tool = ven111test::runBatchTool(
            reportArguments(database->path()) + QStringList{QString::fromLatin1(option), out},
            [](QProcess &p) { testsupport::limitFileSize(p, 200); });
        EXPECT_EQ(tool.exitCode, 1) << option << "\n" << tool.outputText.toStdString();
        EXPECT_TRUE(tool.errorText.contains(out) && tool.errorText.contains(u"too large"_s, Qt::CaseInsensitive))
            << option << ": " << tool.errorText.toStdString();
        EXPECT_EQ(fileContent(out), previous) << option;
        EXPECT_EQ(entries(), QStringList{u"out"_s}) << option;   // no temporary file left
    }
}

TEST_F(Ven111OutputFaults, OutputNamedAsTheDatabaseIsRefused)
{
    // A copy of the database, reached by several names.
    const QString db = path(u"host.db"_s);
    ASSERT_TRUE(QFile::copy(database->path(), db));
    ASSERT_TRUE(QFile::link(db, path(u"link.db"_s)));
    ASSERT_EQ(::link(QFile::encodeName(db).constData(), QFile::encodeName(path(u"hard.db"_s)).constData()), 0);
    const QByteArray before = digest(db);
    const QString names[] = {db, m_dir.path() + u"/./host.db"_s, path(u"link.db"_s), path(u"hard.db"_s)};
    for (const char *option : outputOptions) {
        for (const QString &name : names) {
            const ven111test::ToolRun tool =
                ven111test::runBatchTool(reportArguments(db) + QStringList{QString::fromLatin1(option), name});
            EXPECT_EQ(tool.exitCode, 2) << option << " " << name.toStdString();
            EXPECT_TRUE(tool.errorText.contains(u"é o próprio banco de dados"_s)) << tool.errorText.toStdString();
            EXPECT_EQ(digest(db), before) << option << " " << name.toStdString();
        }
    }
    const ven111test::ToolRun tool = ven111test::runBatchTool(reportArguments(db) + QStringList{u"--csv"_s, path(u"rows.csv"_s)});
    EXPECT_EQ(tool.exitCode, 0) << tool.errorText.toStdString();
}

TEST_F(Ven111OutputFaults, KilledWhileWritingThePdfLeavesThePreviousOne)
{
    const QString out = path(u"report.pdf"_s);
    writeFile(out, previous);
    QProcess process;
    process.start(ven111test::buildDir() + u"/bin/ven111-report"_s,
                  reportArguments(database->path()) + QStringList{u"--pdf"_s, out});
    ASSERT_TRUE(process.waitForStarted());
    // Killed the moment the writing shows in the folder: a new file, or the
    // final one changed.
    QElapsedTimer clock;
    clock.start();
    bool killed = false;
    while (!killed && process.state() == QProcess::Running && clock.elapsed() < 60000) {
        if (entries().size() > 1 || fileContent(out) != previous) {
            ::kill(pid_t(process.processId()), SIGKILL);
            killed = true;
        }
        QThread::usleep(200);
    }
    process.waitForFinished();
    ASSERT_TRUE(killed) << "the tool finished before it could be killed";
    EXPECT_EQ(fileContent(out), previous);

    // The next run replaces it with a whole document.
    const ven111test::ToolRun tool = ven111test::runBatchTool(reportArguments(database->path()) + QStringList{u"--pdf"_s, out});
    ASSERT_EQ(tool.exitCode, 0) << tool.errorText.toStdString();
    EXPECT_TRUE(fileContent(out).trimmed().endsWith("%%EOF"));
}

TEST_F(Ven111OutputFaults, BrokenDatabaseGivesAClearErrorAndKeepsTheOutputs)
{
    const QByteArray whole = fileContent(database->path());
    const struct {
        const char *name;
        QByteArray content;
        QString message;
    } cases[] = {
        {"not a database", QByteArray(8192, 'x'), u"not a database"_s},
        {"cut in half", whole.left(whole.size() / 2), u"malformed"_s},
    };
    for (const auto &c : cases) {
        const QString db = path(u"broken.db"_s);
        writeFile(db, c.content);
        const QString pdf = path(u"report.pdf"_s), csv = path(u"rows.csv"_s);
        writeFile(pdf, previous);
        writeFile(csv, previous);
        const ven111test::ToolRun tool =
            ven111test::runBatchTool(reportArguments(db) + QStringList{u"--pdf"_s, pdf, u"--csv"_s, csv});
        EXPECT_EQ(tool.exitCode, 1) << c.name;
        EXPECT_TRUE(tool.errorText.contains(c.message)) << c.name << ": " << tool.errorText.toStdString();
        EXPECT_EQ(fileContent(pdf), previous) << c.name;
        EXPECT_EQ(fileContent(csv), previous) << c.name;
    }
}

TEST_F(Ven111OutputFaults, CsvTextThatLooksLikeAFormulaStaysText)
{
    testsupport::HostDatabase hdb(testsupport::HostDatabase::Options{.demoData = false, .user = u"ANA"_s});
    ven111test::fillCommissions(hdb);
    hdb.scalar(u"update norda_ven__equipe_venda set descricao = '=HYPERLINK(\"http://x\",\"y\")' where id_equipe_venda = 20"_s);
    hdb.scalar(u"update norda_ven__equipe_venda set descricao = '@SUM(A1)' where id_equipe_venda = 10"_s);
    const QString csv = path(u"rows.csv"_s);
    const ven111test::ToolRun tool = ven111test::runBatchTool(reportArguments(hdb.path()) + QStringList{u"--csv"_s, csv});
    ASSERT_EQ(tool.exitCode, 0) << tool.errorText.toStdString();
    const QList<QByteArray> lines = fileContent(csv).split('\n');
    ASSERT_GE(lines.size(), 3);
    for (const QByteArray &line : lines.mid(1)) {
        if (line.isEmpty())
            continue;
        const QByteArray team = line.split(',').value(2);
        EXPECT_TRUE(team == "'@SUM(A1)" || team == "\"'=HYPERLINK(\"\"http://x\"\"") << line.toStdString();
    }
    EXPECT_TRUE(fileContent(csv).contains("\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\""));
}
