// AtomicFile: the final name holds the previous file until a complete new one
// replaces it; sameFile: one file however it is named.
#include "files/atomicfile.h"
#include "files/samefile.h"
#include "testsupport/faults.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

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

} // namespace
