/*
 * Feeds the report engine bad paths, failing handlers, a full disk, broken pictures, missing
 * bindings and odd values, and checks what is left afterwards. Errors found by the engine must
 * arrive as report::Error with a message naming the cause, while exceptions from handlers pass
 * through with their own type. A failed print must leave the target as it was: absent if it was
 * absent, unchanged if it existed. Most tests start from the demo report and break one thing in
 * it.
 */
#include "demoreport.h"
#include "report/error.h"
#include "report/layoutloader.h"
#include "testsupport/faults.h"
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(ReportBadInput, UnwritablePdfPathRaisesAClearError)
{
    auto data = makeDemoData(1);
    auto rep = makeDemoReport(*data);
    QTemporaryDir dir;
    rep->setDeviceType(u"PDFFile"_s);
    rep->setShowPrintDialog(false);
    // The path fails for a different reason each time: its folder does not exist, it is itself a
    // folder, or no name is given.
    for (const QString &path : {u"/nonexistent-folder/out.pdf"_s, dir.path(), QString()}) {
        rep->setTextFileName(path);
        try {
            rep->print();
            ADD_FAILURE() << "no error for " << path.toStdString();
        } catch (const report::Error &e) {
            EXPECT_TRUE(e.message().contains(path)) << e.what();
            EXPECT_TRUE(e.message().contains(u"PDF"_s)) << e.what();
        }
    }
    // the Printer device writing to a file fails the same way
    rep->setDeviceType(u"Printer"_s);
    rep->setTextFileName(u"/nonexistent-folder/out.pdf"_s);
    EXPECT_THROW(rep->print(), report::Error);
    // and refuses a file when the report does not allow printing to one
    rep->setAllowPrintToFile(false);
    rep->setTextFileName(dir.filePath(u"x.pdf"_s));
    EXPECT_THROW(rep->print(), report::Error);
    EXPECT_FALSE(QFile::exists(dir.filePath(u"x.pdf"_s)));
}

TEST(ReportBadInput, AHandlerFailingHalfWayLeavesNoDocument)
{
    auto data = makeDemoData();
    auto rep = makeDemoReport(*data);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"half.pdf"_s);
    int printing = 0;
    rep->setHandler(u"cabecalhoAntes"_s, [&printing](report::Report &r) {
        if (r.pageNo() == 1)
            ++printing;   // 1: counting pass, 2: printing pass
        // By page 2 of the second pass the first page has already been printed, so the run fails
        // with output under way.
        if (printing == 2 && r.pageNo() == 2)
            throw std::runtime_error("logo query failed");
    });
    rep->setDeviceType(u"PDFFile"_s);
    rep->setTextFileName(path);
    EXPECT_THROW(rep->print(), std::runtime_error);
    EXPECT_FALSE(QFile::exists(path));
}

TEST(ReportBadInput, AFailedRunKeepsThePreviousDocument)
{
    auto data = makeDemoData();
    auto rep = makeDemoReport(*data);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"anterior.pdf"_s);
    rep->setDeviceType(u"PDFFile"_s);
    rep->setShowPrintDialog(false);
    rep->setTextFileName(path);
    ASSERT_TRUE(rep->print());
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The bytes of the good run are kept for comparison, since a file that merely exists could
    // still be a truncated new one.
    const QByteArray previous = written.readAll();
    written.close();

    // Registering under the same name replaces the demo handler. This one already throws the first
    // time page 2 comes up, in the counting pass.
    rep->setHandler(u"cabecalhoAntes"_s, [](report::Report &r) {
        if (r.pageNo() == 2)
            throw std::runtime_error("picture query failed");
    });
    EXPECT_THROW(rep->print(), std::runtime_error);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), previous);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList {u"anterior.pdf"_s});   // no temporary left
}

TEST(ReportBadInput, AFullDiskGivesAClearErrorAndNoDocument)
{
    auto data = makeDemoData();
    auto rep = makeDemoReport(*data);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"cheio.pdf"_s);
    // The earlier document is just a short marker, written before the limit applies, so any
    // overwriting would show.
    testsupport::writeFile(path, "anterior");
    rep->setDeviceType(u"PDFFile"_s);
    rep->setShowPrintDialog(false);
    rep->setTextFileName(path);
    try {
        // The PDF has to outgrow 8192 bytes for the error to occur, so much smaller demo data
        // could stop this test from failing the print. The limit object is gone before the checks
        // below run.
        testsupport::FileSizeLimit fullDisk(8192);
        rep->print();
        ADD_FAILURE() << "no error on a full disk";
    } catch (const report::Error &e) {
        EXPECT_TRUE(e.message().contains(path)) << e.what();
        EXPECT_TRUE(e.message().contains(u"PDF"_s)) << e.what();
    }
    EXPECT_EQ(testsupport::fileContent(path), QByteArray("anterior"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList {u"cheio.pdf"_s});
}

TEST(ReportBadInput, UnreadablePicturePrintsNothingAndSaysNothing)
{
    auto data = makeDemoData(1);
    auto rep = makeDemoReport(*data);
    QImage good(8, 8, QImage::Format_RGB32);
    good.fill(Qt::blue);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    good.save(&buffer, "PNG");

    // The last case keeps 20 bytes of a real PNG: the 8-byte signature is intact, but the header
    // chunk breaks off after the width.
    struct Case {
        QByteArray bytes;
        bool readable;
    } cases[] = {{png, true}, {QByteArray("not a picture at all"), false}, {QByteArray(), false}, {png.left(20), false}};
    for (const Case &c : cases) {
        // The handler refers to the loop variable, which works because generatePages() runs it
        // within the same round.
        rep->setHandler(u"cabecalhoAntes"_s, [&c](report::Report &r) {
            EXPECT_EQ(r.element(u"logo"_s).loadPicture(c.bytes), c.readable);
        });
        const auto pages = rep->generatePages();
        ASSERT_FALSE(pages.empty());
        // The readable picture comes first, so a count of 0 in later rounds also shows that it was
        // not carried over.
        EXPECT_EQ(pages[0].images.size(), c.readable ? 1u : 0u);
    }
}

TEST(ReportBadInput, MissingBindingsAreNamed)
{
    auto data = makeDemoData(1);
    struct Case {
        std::function<void(report::Report &)> breakIt;
        const char16_t *message;
    } cases[] = {
        {[](report::Report &r) { r.setPipeline(u"Vendas"_s, nullptr); }, u"no data pipeline \"Vendas\""},
        {[](report::Report &r) {
             // The layout is copied, changed and set again, so the shared demo layout file stays
             // untouched.
             report::Layout l = r.layout();
             l.report.groups[0].breakOn = u"ESTADO"_s;
             r.setLayout(l);
         },
         u"Field \"ESTADO\" not found in the data pipeline \"Vendas\""},
        {[](report::Report &r) {
             report::Layout l = r.layout();
             l.report.bands[0].beforePrint = u"semNome"_s;
             r.setLayout(l);
         },
         u"Handler \"semNome\" of band \"cabecalho\" is not registered"},
    };
    // Each case gets a new report, otherwise the first broken binding would hide the next one.
    for (const Case &c : cases) {
        auto rep = makeDemoReport(*data);
        c.breakIt(*rep);
        const QString message = QString::fromUtf16(c.message);
        try {
            rep->generatePages();
            ADD_FAILURE() << "no error: " << message.toStdString();
        } catch (const report::Error &e) {
            EXPECT_TRUE(e.message().contains(message)) << e.what();
        }
    }
    auto rep = makeDemoReport(*data);
    EXPECT_THROW(rep->element(u"naoExiste"_s), report::Error);
    EXPECT_THROW(rep->band(u"naoExiste"_s), report::Error);
    // An unknown device name is refused at once, whereas Screen is accepted and fails only in
    // print().
    EXPECT_THROW(rep->setDeviceType(u"Fax"_s), report::Error);
    rep->setDeviceType(u"Screen"_s);
    EXPECT_THROW(rep->print(), report::Error);   // no viewer attached
}

TEST(ReportBadInput, NullAndTextValuesUnderANumberMask)
{
    // In each number column one row has a usable number and the other does not: QTDE holds null
    // and 2.0, VALOR holds "n/d" and 3.5. The sums must therefore come out as 2 and 3.5.
    report::MemoryPipeline rows({u"REGIAO"_s, u"VENDEDOR"_s, u"DESCRICAO"_s, u"QTDE"_s, u"VALOR"_s, u"LINHAS"_s});
    rows.appendRow({u"R"_s, u"V"_s, u"Picanha a"_s, QVariant(), u"n/d"_s, qint64(2)});
    rows.appendRow({u"R"_s, u"V"_s, QVariant(), 2.0, 3.5, qint64(2)});
    DemoData data;
    // The summary pipeline has its field names but no rows.
    data.products.setFieldNames({u"PRODUTO"_s, u"TOTAL"_s});
    report::Report rep;
    rep.setLayout(report::loadLayout(demoLayoutPath()));
    rep.setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    rep.setPipeline(u"Vendas"_s, &rows);
    rep.setPipeline(u"Resumo"_s, &data.products);
    // A handler that the layout names must be registered or generatePages() fails, so empty ones
    // stand in for those of the demo report.
    for (const char16_t *h : {u"cabecalhoAntes", u"detalheAntes", u"resumoAntes"})
        rep.setHandler(QString::fromUtf16(h), [](report::Report &) {});
    const auto pages = rep.generatePages();
    ASSERT_EQ(pages.size(), 1u);
    QStringList texts;
    for (const auto &t : pages[0].texts)
        texts << t.text;
    EXPECT_TRUE(texts.contains(u"n/d"_s));          // a text prints as it is
    // The locale set above gives the decimal comma; three places belong to the quantity and two to
    // the value.
    EXPECT_TRUE(texts.contains(u"2,000"_s));
    EXPECT_TRUE(texts.contains(u"3,50"_s));         // the text "n/d" is not summed
    for (const QString &t : texts)
        EXPECT_FALSE(t.contains(u"nan"_s, Qt::CaseInsensitive) || t.contains(u"inf"_s)) << t.toStdString();
}

} // namespace
