// The viewer's page store: every item of every page comes back as it went in,
// from the temporary file, from memory where no file can be written, and from
// both when the disk fills up half way; the memory it holds does not grow
// with the pages; a damaged file is an error, not a wrong page.
#include "pagestore.h"
#include "report/error.h"
#include "testsupport/faults.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

QImage logo()
{
    QImage image(24, 12, QImage::Format_ARGB32);
    image.fill(QColor(200, 30, 30, 128));
    return image;
}

// Every kind of item and setting; the rows of a page differ from page to page.
report::Page samplePage(int number, const QImage &picture, int rows = 30)
{
    report::Page page;
    page.number = number;
    page.size = QSizeF(297, 210);
    page.rects.push_back({QRectF(10, 10, 277, 9.5), QColor(u"silver"_s), false, 0.75, Qt::black});
    page.rects.push_back({QRectF(10.125, 20, 50, 5), Qt::transparent, true, 1.5, QColor(0, 0, 128)});
    page.images.push_back({QRectF(12, 11, 20, 8), picture, report::ImageMode::Center});
    page.images.push_back({QRectF(250, 11, 30, 8), picture, report::ImageMode::Stretch});
    page.lines.push_back({QLineF(6.35, 14.817, 290.65, 14.817), 0.75, Qt::black});
    page.lines.push_back({QLineF(100, 20, 100, 180.3333333), 2.25, QColor(255, 0, 0, 64)});
    report::FontStyle bold;
    bold.bold = true;
    bold.pointSize = 14;
    report::FontStyle small;
    small.pointSize = 7;
    small.italic = true;
    small.underline = true;
    small.family = u"Liberation Serif"_s;
    page.texts.push_back({QRectF(148.961, 8.202, 135.467, 5.821), u"Relatório Análise Comissões"_s, bold, Qt::black,
                          report::Align::Right, false});
    for (int row = 0; row < rows; ++row) {
        const double y = 50 + row * 3.704;
        page.texts.push_back({QRectF(1.323, y, 64.294, 3.704), u"%1 Equipe — ação"_s.arg(number * 1000 + row),
                              report::FontStyle(), Qt::black, report::Align::Left, false});
        page.texts.push_back({QRectF(136.525, y, 14.023, 3.704), u"%1,000"_s.arg(row * 7 + number), small,
                              QColor(0, 0, 128), report::Align::Right, false});
        page.texts.push_back({QRectF(243.296, y, 10.576, 3.704), QString(), small, Qt::black, report::Align::Center,
                              false});
    }
    page.texts.push_back({QRectF(263.452, 200.528, 20.848, 3.704), u"Página %1 de %2"_s, report::FontStyle(),
                          Qt::black, report::Align::Right, true});
    return page;
}

void expectSamePage(const report::Page &a, const report::Page &b)
{
    EXPECT_EQ(a.number, b.number);
    EXPECT_EQ(a.size, b.size);
    ASSERT_EQ(a.rects.size(), b.rects.size());
    for (std::size_t i = 0; i < a.rects.size(); ++i) {
        const auto &x = a.rects[i], &y = b.rects[i];
        EXPECT_TRUE(x.rect == y.rect && x.fill == y.fill && x.outline == y.outline && x.weight == y.weight
                    && x.color == y.color)
            << "rect " << i;
    }
    ASSERT_EQ(a.images.size(), b.images.size());
    for (std::size_t i = 0; i < a.images.size(); ++i) {
        const auto &x = a.images[i], &y = b.images[i];
        EXPECT_TRUE(x.box == y.box && x.image == y.image && x.mode == y.mode) << "image " << i;
    }
    ASSERT_EQ(a.lines.size(), b.lines.size());
    for (std::size_t i = 0; i < a.lines.size(); ++i) {
        const auto &x = a.lines[i], &y = b.lines[i];
        // exact doubles: printing from the preview gives the very pages of a fresh run
        EXPECT_TRUE(x.line.p1() == y.line.p1() && x.line.p2() == y.line.p2() && x.weight == y.weight
                    && x.color == y.color)
            << "line " << i;
    }
    ASSERT_EQ(a.texts.size(), b.texts.size());
    for (std::size_t i = 0; i < a.texts.size(); ++i) {
        const auto &x = a.texts[i], &y = b.texts[i];
        EXPECT_TRUE(x.box.x() == y.box.x() && x.box.y() == y.box.y() && x.box.width() == y.box.width()
                    && x.box.height() == y.box.height() && x.text == y.text && x.font == y.font
                    && x.color == y.color && x.align == y.align && x.pageOfPages == y.pageOfPages)
            << "text " << i << ": " << x.text.toStdString();
    }
}

TEST(PageStore, GivesBackEveryPageAsItWentIn)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString notAFolder = dir.filePath(u"file"_s);
    testsupport::writeFile(notAFolder, "a file where the folder should be");
    const QImage picture = logo();
    constexpr int kPages = 40;

    const struct Case {
        const char *name;
        QString folder;
        qint64 fileSizeLimit;   // 0: none
        bool toFileAtEnd;
    } cases[] = {
        {"temporary file", dir.path(), 0, true},
        {"no folder for it: in memory", notAFolder, 0, false},
        {"disk full half way", dir.path(), 8 * 1024, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        report::PageStore store(c.folder);
        {
            std::optional<testsupport::FileSizeLimit> fullDisk;
            if (c.fileSizeLimit)
                fullDisk.emplace(c.fileSizeLimit);
            for (int n = 1; n <= kPages; ++n)
                store.append(samplePage(n, picture));
        }
        EXPECT_EQ(store.writesToFile(), c.toFileAtEnd);
        ASSERT_EQ(store.count(), kPages);
        EXPECT_EQ(store.page(0), nullptr);
        EXPECT_EQ(store.page(kPages + 1), nullptr);
        // last to first, so that every page comes from its stored form
        for (int n = kPages; n >= 1; --n) {
            SCOPED_TRACE(n);
            const auto page = store.page(n);
            ASSERT_TRUE(page);
            expectSamePage(*page, samplePage(n, picture));
            // the picture is held once, however many pages print it
            EXPECT_EQ(page->images[0].image.cacheKey(), picture.cacheKey());
        }
        store.clear();
        EXPECT_EQ(store.count(), 0);
        store.append(samplePage(7, picture, 1));
        expectSamePage(*store.page(1), samplePage(7, picture, 1));
    }
    EXPECT_EQ(QDir(dir.path()).entryList({u"report-pages-*"_s}), QStringList()) << "the temporary files are removed";
}

TEST(PageStore, MemoryDoesNotGrowWithThePages)
{
    QTemporaryDir dir;
    report::PageStore store(dir.path());
    const QImage picture = logo();
    const report::Page page = samplePage(1, picture, 45);
    for (int n = 0; n < 3000; ++n)
        store.append(page);
    ASSERT_TRUE(store.writesToFile());
    // the index of the pages, 16 bytes each, and nothing of the pages themselves
    EXPECT_LE(store.memoryBytes(), 3000 * 16 * 2);
}

TEST(PageStore, ADamagedFileIsAnErrorNotAWrongPage)
{
    QTemporaryDir dir;
    report::PageStore store(dir.path());
    const QImage picture = logo();
    for (int n = 1; n <= 20; ++n)
        store.append(samplePage(n, picture));
    // The file has no name in the folder where the system allows it: it is
    // found among the process's open files.
    QString spill;
    for (const QFileInfo &fd : QDir(u"/proc/self/fd"_s).entryInfoList(QDir::System | QDir::Files))
        if (fd.symLinkTarget().startsWith(dir.path() + u'/'))
            spill = fd.filePath();
    ASSERT_FALSE(spill.isEmpty());
    QFile file(spill);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const qint64 size = file.size();
    ASSERT_TRUE(file.resize(size / 2));   // the last pages are gone
    EXPECT_THROW(store.page(20), report::Error);
    ASSERT_TRUE(file.resize(size));       // and now zeros
    EXPECT_THROW(store.page(20), report::Error);
    expectSamePage(*store.page(1), samplePage(1, picture));
}

} // namespace
