// The batch tool's files under faults: a full disk, a kill while writing, an
// output named as the database (or its log) or as another output, a pipe, a
// broken database. The previous file under
// the final name always stays whole, and the tool says what went wrong.
// Also: CSV text cells that a spreadsheet would run as formulas.
#include "commission_suite.h"
#include "testsupport/faults.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using testsupport::fileContent;
using testsupport::writeFile;

namespace {

// Written under the final name before a run and compared byte for byte afterwards, so a truncated,
// emptied or replaced file shows up.
const QByteArray previous = "the previous file, still whole\n";

// GoogleTest builds a new fixture object for each test, so each one starts with an empty folder,
// while the database is shared by the whole suite and must not be changed by a test.
class Ven111OutputFaults : public ven111test::CommissionSuite {
protected:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // Hidden files are included so that a leftover temporary with a leading dot is seen too.
    // QDir::System is not asked for, so a named pipe is not listed. The names come back sorted,
    // which lets tests compare them with a fixed list.
    QStringList entries() const { return QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden); }

    QTemporaryDir m_dir;
};

// Comparing digests detects any changed byte in a database file, and a failed expectation prints
// 32 bytes instead of the whole content.
QByteArray digest(const QString &file)
{
    return QCryptographicHash::hash(fileContent(file), QCryptographicHash::Sha256);
}

// Each option takes a file name as its next argument. Tests that loop over this list check the
// same rule for every kind of output.
const char *const outputOptions[] = {"--pdf", "--xlsx", "--csv", "--resumo-csv"};

} // namespace

// The size limit of 200 makes the tool's writes fail part way. The error has to name the output
// and carry the system's reason ("too large"), the exit code is 1, and the old content stays under
// the final name.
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
        // The folder is listed after each option, so a temporary left by one output is not blamed
        // on the next.
        EXPECT_EQ(entries(), QStringList{u"out"_s}) << option;   // no temporary file left
    }
}

TEST_F(Ven111OutputFaults, OutputNamedAsTheDatabaseIsRefused)
{
    // A copy of the database, reached by several names.
    const QString db = path(u"host.db"_s);
    ASSERT_TRUE(QFile::copy(database->path(), db));
    ASSERT_TRUE(QFile::link(db, path(u"link.db"_s)));
    // A hard link is a second, equal name of the same file. Resolving symbolic links or cleaning
    // up the path does not lead back to host.db; only the identity of the file itself shows the
    // match.
    ASSERT_EQ(::link(QFile::encodeName(db).constData(), QFile::encodeName(path(u"hard.db"_s)).constData()), 0);
    const QByteArray before = digest(db);
    // The same file by its plain path, with a "/./" step in it, through a symbolic link and
    // through a hard link. Comparing the names as text would catch only the first.
    const QString names[] = {db, m_dir.path() + u"/./host.db"_s, path(u"link.db"_s), path(u"hard.db"_s)};
    for (const char *option : outputOptions) {
        for (const QString &name : names) {
            const ven111test::ToolRun tool =
                ven111test::runBatchTool(reportArguments(db) + QStringList{QString::fromLatin1(option), name});
            // Exit code 2 is the refusal of the arguments; a run that starts and then fails gives
            // 1, as in the full disk test.
            EXPECT_EQ(tool.exitCode, 2) << option << " " << name.toStdString();
            EXPECT_TRUE(tool.errorText.contains(u"é o próprio banco de dados"_s)) << tool.errorText.toStdString();
            EXPECT_EQ(digest(db), before) << option << " " << name.toStdString();
        }
    }
    // The same database with an ordinary output name runs through, so the refusals above come from
    // the names and not from the copy.
    const ven111test::ToolRun tool = ven111test::runBatchTool(reportArguments(db) + QStringList{u"--csv"_s, path(u"rows.csv"_s)});
    EXPECT_EQ(tool.exitCode, 0) << tool.errorText.toStdString();
}

// The log, index and journal SQLite keeps beside the database are part of it
// (a commit still in the log would be lost); and two outputs naming one file
// would leave only the last. Each is refused before anything is written.
TEST_F(Ven111OutputFaults, OutputsOnTheDatabaseFilesOrOnEachOtherAreRefused)
{
    const QString db = path(u"host.db"_s);
    ASSERT_TRUE(QFile::copy(database->path(), db));
    ASSERT_TRUE(QFile::link(db, path(u"link.db"_s)));
    const QByteArray before = digest(db);
    const QString out = path(u"out.csv"_s);
    // Neither out.csv nor the files beside the database exist when the tool starts, so there is no
    // file identity to compare and the paths themselves must be resolved. The last case goes up to
    // the parent folder and back down, and still means the same out.csv.
    const struct {
        QString database;
        QStringList outputs;
        QString says;
    } cases[] = {
        {db, {u"--csv"_s, db + u"-wal"_s}, u"\"-wal\""_s},
        {db, {u"--pdf"_s, m_dir.path() + u"/./host.db-shm"_s}, u"\"-shm\""_s},
        {db, {u"--xlsx"_s, path(u"host.db-journal"_s)}, u"\"-journal\""_s},
        {path(u"link.db"_s), {u"--resumo-csv"_s, db + u"-wal"_s}, u"\"-wal\""_s},   // beside the file, not the link
        {db, {u"--pdf"_s, out, u"--csv"_s, out}, u"--pdf e --csv são o mesmo arquivo"_s},
        {db, {u"--csv"_s, out, u"--resumo-csv"_s, m_dir.path() + u"/../"_s + QFileInfo(m_dir.path()).fileName() + u"/out.csv"_s},
         u"--csv e --resumo-csv são o mesmo arquivo"_s},
    };
    for (const auto &c : cases) {
        const ven111test::ToolRun tool = ven111test::runBatchTool(reportArguments(c.database) + c.outputs);
        EXPECT_EQ(tool.exitCode, 2) << c.outputs.join(u' ').toStdString() << "\n" << tool.errorText.toStdString();
        EXPECT_TRUE(tool.errorText.contains(c.says) && tool.errorText.contains(u"nada foi gravado"_s))
            << tool.errorText.toStdString();
        // Only the database and its link are there: no output, temporary or SQLite side file was
        // created before the refusal.
        EXPECT_EQ(entries(), (QStringList{u"host.db"_s, u"link.db"_s})) << c.outputs.join(u' ').toStdString();
        EXPECT_EQ(digest(db), before);
    }
}

// A named pipe as the output (a consumer reading the rows as they come): the
// rows go into the pipe, which stays a pipe.
TEST_F(Ven111OutputFaults, PipeOutputIsWrittenInPlace)
{
    const QString fifo = path(u"rows.csv"_s);
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // The reading end is opened before the tool starts. O_NONBLOCK makes this open return although
    // no writer exists yet, and with a reader in place the tool's own open for writing does not
    // have to wait.
    const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    QProcess process;
    process.start(ven111test::buildDir() + u"/bin/ven111-report"_s,
                  reportArguments(database->path()) + QStringList{u"--csv"_s, fifo});
    QByteArray received;
    char buffer[4096];
    // Takes what is in the pipe now. The loop ends both on 0 (no writer has it open) and on -1 (a
    // writer is there but the pipe is empty), so neither is taken as the end of the output.
    auto drain = [&] {
        for (ssize_t n; (n = ::read(reader, buffer, sizeof buffer)) > 0;)
            received.append(buffer, n);
    };
    ASSERT_TRUE(process.waitForStarted()) << process.errorString().toStdString();
    // The pipe holds only a limited amount, so it must be emptied while the tool runs; waiting for
    // the exit first could block both sides for good.
    while (process.state() != QProcess::NotRunning) {
        process.waitForFinished(20);
        drain();
    }
    // Picks up rows written between the last read and the exit. They are still in the pipe because
    // the reading end is open.
    drain();
    ::close(reader);
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    struct stat info {};
    // lstat looks at the name itself, so a regular file or a link put in the pipe's place would be
    // noticed.
    EXPECT_TRUE(::lstat(QFile::encodeName(fifo).constData(), &info) == 0 && S_ISFIFO(info.st_mode));
    EXPECT_TRUE(entries().isEmpty()) << entries().join(u' ').toStdString();   // no temporary beside the pipe
    // The same rows as a file gets.
    const QString file = path(u"file.csv"_s);
    ASSERT_EQ(ven111test::runBatchTool(reportArguments(database->path()) + QStringList{u"--csv"_s, file}).exitCode, 0);
    // Without this, two empty results would pass as equal below.
    EXPECT_FALSE(received.isEmpty());
    EXPECT_EQ(received, fileContent(file));
}

// SIGKILL cannot be caught, so the tool gets no chance to tidy up. The old file survives only if
// the new content is written elsewhere and takes the final name when complete.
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
        // report.pdf is the only entry at the start, so a second one means that writing has begun.
        // A change in the file itself also triggers the kill, and the comparison with the previous
        // content then fails.
        if (entries().size() > 1 || fileContent(out) != previous) {
            ::kill(pid_t(process.processId()), SIGKILL);
            killed = true;
        }
        // A short pause of 200 microseconds, so that the brief moment of writing is not missed.
        QThread::usleep(200);
    }
    // The signal only asks for the end; waiting makes sure that the process is gone before the
    // file is read.
    process.waitForFinished();
    // If the tool finished first, nothing was interrupted and the check below would prove nothing,
    // so the test fails here.
    ASSERT_TRUE(killed) << "the tool finished before it could be killed";
    EXPECT_EQ(fileContent(out), previous);

    // The next run replaces it with a whole document.
    const ven111test::ToolRun tool = ven111test::runBatchTool(reportArguments(database->path()) + QStringList{u"--pdf"_s, out});
    ASSERT_EQ(tool.exitCode, 0) << tool.errorText.toStdString();
    // A PDF ends with the %%EOF marker, so its presence shows that the end of the document was
    // written; trimming allows for a line break after it.
    EXPECT_TRUE(fileContent(out).trimmed().endsWith("%%EOF"));
}

TEST_F(Ven111OutputFaults, BrokenDatabaseGivesAClearErrorAndKeepsTheOutputs)
{
    const QByteArray whole = fileContent(database->path());
    // The two contents fail in different ways. 8192 bytes of 'x' have no SQLite header at all; the
    // first half of a real database has a valid header but lacks pages that it refers to. The
    // message must tell them apart.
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
        // Two outputs are asked for at once, so a failure must leave both files as they were, not
        // just the first one.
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
    // A database of its own, because the test changes team descriptions and the shared one must
    // keep its figures for the other tests.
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
        // The plain split also cuts inside quoted cells. The HYPERLINK text has a comma between
        // its two arguments, so only its first part, with the opening quote and the doubled inner
        // quotes, is in this piece. The apostrophe before = or @ is what makes the cell text.
        const QByteArray team = line.split(',').value(2);
        EXPECT_TRUE(team == "'@SUM(A1)" || team == "\"'=HYPERLINK(\"\"http://x\"\"") << line.toStdString();
    }
    // Checks the whole cell that the split above cut in two: outer quotes, apostrophe, and every
    // inner quote doubled.
    EXPECT_TRUE(fileContent(csv).contains("\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\""));
}
