// AtomicFile: the final name holds the previous file until a complete new one
// replaces it; sameFile: one file however it is named.
#include "files/atomicfile.h"
#include "files/samefile.h"
#include "testsupport/faults.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using testsupport::fileContent;
using testsupport::writeFile;

namespace {

class AtomicFileTest : public ::testing::Test {
protected:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QStringList entries() const { return QDir(m_dir.path()).entryList(QDir::Files | QDir::System | QDir::Hidden); }

    QTemporaryDir m_dir;
};

TEST_F(AtomicFileTest, FinalNameChangesOnlyOnCommit)
{
    const QString target = path(u"report.csv"_s);
    writeFile(target, "old");
    {
        files::AtomicFile out(target);
        EXPECT_EQ(QFileInfo(out.tempPath()).dir(), QFileInfo(target).dir());
        out.device().write("new content");
        EXPECT_EQ(fileContent(target), "old");
        out.commit();
    }
    EXPECT_EQ(fileContent(target), "new content");
    EXPECT_EQ(entries(), QStringList{u"report.csv"_s});
}

TEST_F(AtomicFileTest, UncommittedFileLeavesThePreviousOneAndNoTemporary)
{
    const QString target = path(u"report.pdf"_s);
    writeFile(target, "previous");
    {
        files::AtomicFile out(target);
        writeFile(out.tempPath(), "half a document");   // a library writing by file name
    }
    EXPECT_EQ(fileContent(target), "previous");
    EXPECT_EQ(entries(), QStringList{u"report.pdf"_s});
}

TEST_F(AtomicFileTest, FullDiskFailsTheCommitAndKeepsThePreviousFile)
{
    const QString target = path(u"rows.csv"_s);
    writeFile(target, "good rows");
    // One large block (QFile alone takes its short write as success) and many
    // small buffered lines.
    const std::function<void(QIODevice &)> writers[] = {
        [](QIODevice &d) { d.write(QByteArray(100000, 'x')); },
        [](QIODevice &d) {
            for (int i = 0; i < 5000; ++i)
                d.write("a line of the file\n");
        },
    };
    for (const auto &write : writers) {
        files::AtomicFile out(target);
        try {
            testsupport::FileSizeLimit fullDisk(4096);
            write(out.device());
            out.commit();
            ADD_FAILURE() << "the commit succeeded on a full disk";
        } catch (const files::WriteError &error) {
            EXPECT_TRUE(error.message().contains(target)) << error.message().toStdString();
        }
        EXPECT_EQ(fileContent(target), "good rows");
        EXPECT_EQ(entries(), QStringList{u"rows.csv"_s});
    }
}

TEST_F(AtomicFileTest, NewFileKeepsThePermissionsOfTheOneItReplaces)
{
    const QString target = path(u"private.xlsx"_s);
    writeFile(target, "old");
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    const QFile::Permissions before = QFile::permissions(target);
    files::AtomicFile out(target);
    out.device().write("new");
    out.commit();
    EXPECT_EQ(QFile::permissions(target), before);
}

// A link planted in a shared output folder must not make a job replace a file
// elsewhere: only links that stay in the folder are followed.
TEST_F(AtomicFileTest, SymbolicLinkOutOfTheFolderIsRefused)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkpath(u"shared"_s));
    ASSERT_TRUE(QDir(m_dir.path()).mkpath(u"private"_s));
    const QString secret = path(u"private/secret.db"_s);
    writeFile(secret, "secret");
    ASSERT_TRUE(QFile::link(u"../private/secret.db"_s, path(u"shared/report.csv"_s)));
    // Through a link that stays in the folder first, then out of it.
    ASSERT_TRUE(QFile::link(u"report.csv"_s, path(u"shared/latest.csv"_s)));
    ASSERT_TRUE(QFile::link(secret, path(u"shared/absolute.csv"_s)));
    for (const QString &name : {u"report.csv"_s, u"latest.csv"_s, u"absolute.csv"_s}) {
        try {
            files::AtomicFile out(path(u"shared/"_s + name));
            out.device().write("planted");
            out.commit();
            ADD_FAILURE() << "written through " << name.toStdString();
        } catch (const files::WriteError &error) {
            EXPECT_TRUE(error.reason().contains(u"outside its folder"_s)) << error.message().toStdString();
        }
        EXPECT_TRUE(QFileInfo(path(u"shared/"_s + name)).isSymLink());
    }
    EXPECT_EQ(fileContent(secret), "secret");
    EXPECT_EQ(QDir(path(u"private"_s)).entryList(QDir::Files), QStringList{u"secret.db"_s});
}

// A named pipe (or a device) is written in place for a streaming writer: its
// reader gets the content and the pipe stays a pipe, committed or not.
TEST_F(AtomicFileTest, PipeIsWrittenInPlaceAndNeverReplaced)
{
    const QString fifo = path(u"rows.csv"_s);
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    auto isFifo = [&] {
        struct stat info {};
        return ::lstat(QFile::encodeName(fifo).constData(), &info) == 0 && S_ISFIFO(info.st_mode);
    };
    // The reader is there first (without blocking), as a consumer would be.
    const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    {
        files::AtomicFile out(fifo, files::AtomicFile::Streams::WriteInPlace);
        EXPECT_EQ(out.tempPath(), fifo);
        out.device().write("a;b\n1;2\n");
        out.commit();
    }
    QByteArray received;
    char buffer[256];
    for (ssize_t n; (n = ::read(reader, buffer, sizeof buffer)) > 0;)
        received.append(buffer, n);
    ::close(reader);
    EXPECT_EQ(received, "a;b\n1;2\n");
    EXPECT_TRUE(isFifo());
    { files::AtomicFile abandoned(fifo, files::AtomicFile::Streams::WriteInPlace); }
    EXPECT_TRUE(isFifo());
    // A writer that needs a regular file (one it may seek in) is refused.
    EXPECT_THROW(files::AtomicFile{fifo}, files::WriteError);
    EXPECT_TRUE(isFifo());
    EXPECT_EQ(entries(), QStringList{u"rows.csv"_s});
}

TEST_F(AtomicFileTest, SymbolicLinkKeepsPointingToTheNewContent)
{
    const QString target = path(u"real.pdf"_s);
    const QString link = path(u"link.pdf"_s);
    writeFile(target, "old");
    ASSERT_TRUE(QFile::link(target, link));
    files::AtomicFile out(link);
    out.device().write("new");
    out.commit();
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(fileContent(target), "new");
}

TEST_F(AtomicFileTest, TwoWritersOfOneNameLeaveOneWholeFile)
{
    const QString target = path(u"shared.pdf"_s);
    files::AtomicFile first(target), second(target);
    EXPECT_NE(first.tempPath(), second.tempPath());
    first.device().write(QByteArray(50000, 'a'));
    second.device().write(QByteArray(20000, 'b'));
    second.commit();
    first.commit();
    EXPECT_EQ(fileContent(target), QByteArray(50000, 'a'));
}

TEST_F(AtomicFileTest, RefusesNamesThatCannotBeWritten)
{
    for (const QString &name : {QString(), m_dir.path(), path(u"missing/folder/out.pdf"_s)})
        EXPECT_THROW(files::AtomicFile{name}, files::WriteError) << name.toStdString();
}

TEST_F(AtomicFileTest, SameFileHoweverNamed)
{
    const QString db = path(u"host.db"_s);
    writeFile(db, "database");
    writeFile(path(u"other.db"_s), "database");
    ASSERT_TRUE(QFile::link(db, path(u"soft.db"_s)));
    ASSERT_EQ(::link(QFile::encodeName(db).constData(), QFile::encodeName(path(u"hard.db"_s)).constData()), 0);
    QDir::setCurrent(m_dir.path());
    const struct {
        QString other;
        bool same;
    } cases[] = {
        {db, true},
        {u"host.db"_s, true},
        {u"./sub/../host.db"_s, false},   // "sub" does not exist
        {m_dir.path() + u"/./host.db"_s, true},
        {path(u"soft.db"_s), true},
        {path(u"hard.db"_s), true},
        {path(u"other.db"_s), false},
        {path(u"missing.db"_s), false},
        {QString(), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(files::sameFile(db, c.other), c.same) << c.other.toStdString();
}

// Outputs not written yet reach one file by the same name in the same folder.
TEST_F(AtomicFileTest, SameDestinationOfNamesNotWrittenYet)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkpath(u"out"_s));
    ASSERT_TRUE(QFile::link(path(u"out"_s), path(u"linked"_s)));
    ASSERT_TRUE(QFile::link(u"rows.csv"_s, path(u"out/latest.csv"_s)));
    QDir::setCurrent(m_dir.path());
    const struct {
        QString a, b;
        bool same;
    } cases[] = {
        {path(u"out/rows.csv"_s), u"out/rows.csv"_s, true},
        {path(u"out/rows.csv"_s), u"./out/../out/rows.csv"_s, true},
        {path(u"out/rows.csv"_s), path(u"linked/rows.csv"_s), true},
        {path(u"out/rows.csv"_s), path(u"out/latest.csv"_s), true},   // a link to it
        {path(u"out/rows.csv"_s), path(u"out/rows.csv-wal"_s), false},
        {path(u"out/rows.csv"_s), path(u"missing/rows.csv"_s), false},
        {path(u"out/rows.csv"_s), QString(), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(files::sameDestination(c.a, c.b), c.same) << c.a.toStdString() << " " << c.b.toStdString();
}

} // namespace
