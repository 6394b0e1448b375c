/*
 * Prints the demonstration report to a PDF once, reads the words and boxes back and compares them
 * with figures worked out from the same rows and from the layout's millimetres. The fixture's
 * tests share that report, its data, the temporary folder and the parsed PDF, so a test that
 * changes the device or file name has to put them back. Later tests print the same pages through
 * the "Printer" device or the viewer and compare the results, partly with the poppler and qpdf
 * command line tools. The two tests outside the fixture build their own report and leave the
 * shared one alone.
 */
#include "demoreport.h"
#include "pdftext.h"
#include "report/layoutloader.h"
#include "report/memorypipeline.h"
#include "report/viewer.h"
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <set>

using namespace Qt::StringLiterals;

namespace {

// Allowed gap between a word's box read back from the PDF and the position summed from page
// margin, element offset and width.
constexpr double kTolerance = 0.5;   // mm

// The demonstration report written once as PDF and read back.
class DemoReportPdf : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, so the report is printed and parsed a single
    // time however many tests look at it.
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir;
        // release() hands ownership to the static raw pointers, which TearDownTestSuite() deletes.
        // The data is made first because the report is bound to it by reference.
        s_data = makeDemoData().release();
        s_report = makeDemoReport(*s_data).release();
        s_report->setDeviceType(u"PDFFile"_s);
        s_report->setTextFileName(s_dir->filePath(u"demo.pdf"_s));
        s_report->setShowPrintDialog(false);
        ASSERT_TRUE(s_report->print());
        s_pdf = new PdfText(readPdf(s_dir->filePath(u"demo.pdf"_s)));
    }
    // The report goes before the data it is bound to. The folder goes last, as deleting a
    // QTemporaryDir also removes the files in it.
    static void TearDownTestSuite()
    {
        delete s_pdf;
        delete s_report;
        delete s_data;
        delete s_dir;
    }

    // Returns copies of the matching lines in the order lines() gives them, so callers can compare
    // order as well as text.
    static std::vector<PdfText::Line> linesStartingWith(const QString &prefix)
    {
        std::vector<PdfText::Line> out;
        for (const auto &line : s_pdf->lines())
            if (line.text.startsWith(prefix))
                out.push_back(line);
        return out;
    }

    static inline QTemporaryDir *s_dir = nullptr;
    static inline DemoData *s_data = nullptr;
    static inline report::Report *s_report = nullptr;
    static inline PdfText *s_pdf = nullptr;
};

TEST_F(DemoReportPdf, EveryPageSaysPageXOfY)
{
    // With three pages or more the loop sees a first, a middle and a last page.
    ASSERT_GE(s_pdf->pageCount, 3);
    // generatePages() lays the report out again, apart from the PDF. Both runs must arrive at the
    // same number of pages.
    EXPECT_EQ(int(s_report->generatePages().size()), s_pdf->pageCount);
    for (int page = 1; page <= s_pdf->pageCount; ++page) {
        const QString expected = u"Página %1 de %2"_s.arg(page).arg(s_pdf->pageCount);
        // Pages are numbered from 1 but pageTexts is indexed from 0.
        EXPECT_TRUE(s_pdf->pageTexts[page - 1].contains(expected)) << page;
        // right-aligned in its box: 10 + 150 + 40 mm
        const PdfWord *count = nullptr;
        // The limit of 280 mm keeps out the same number printed higher up on the page. There is no
        // break, so the last match counts: on the last page, "Página 3 de 3" holds the number
        // twice and the right-hand one is wanted.
        for (const PdfWord &w : s_pdf->words)
            if (w.page == page && w.text == QString::number(s_pdf->pageCount) && w.box.top() > 280)
                count = &w;
        ASSERT_TRUE(count) << page;
        EXPECT_NEAR(count->box.right(), 200, kTolerance);
        // Page height less the bottom margin and the 6 mm footer, plus 1 mm inside the band: 297 -
        // 10 - 6 + 1 = 282 mm.
        EXPECT_NEAR(count->box.top(), 297 - 10 - 6 + 1, kTolerance);
    }
}

TEST_F(DemoReportPdf, LogoSetOnEveryPageIsStoredOnce)
{
    QProcess images;
    images.start(u"pdfimages"_s, {u"-list"_s, s_dir->filePath(u"demo.pdf"_s)});
    // Also false when the program cannot be started, so the test needs pdfimages on the path.
    ASSERT_TRUE(images.waitForFinished(30000));
    // The first two rows printed by pdfimages are the column titles and a rule, so mid(2) leaves
    // one row per picture.
    const QStringList rows = QString::fromUtf8(images.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts).mid(2);
    ASSERT_EQ(rows.size(), s_pdf->pageCount);   // one picture shown per page
    std::set<QString> objects;
    // simplified() folds the padding into single spaces, so that section 10 is the eleventh column
    // whatever the column widths are.
    for (const QString &row : rows)
        objects.insert(row.simplified().section(u' ', 10, 10));   // the image's object number
    // Many rows but one object number: the pages all refer to the same stored picture.
    EXPECT_EQ(objects.size(), 1u);
}

TEST_F(DemoReportPdf, ElementsSitWhereTheLayoutPutsThem)
{
    // Positions count from the corner of the paper: the 10 mm margin, then the element's offset,
    // then its width when the right edge is meant. "DEMO1" must end at 10 + 171 + 18 = 199 mm.
    struct Expect {
        const char16_t *word;
        int page;
        double left, right, top;   // mm, -1: not checked
    } expects[] = {
        {u"Demonstração", 1, -1, 10 + 40 + 150, 10 + 2},          // right-aligned title
        {u"DEMO1", 1, -1, 10 + 171 + 18, 10 + 10},                // right-aligned on the silver shape
        {u"Empresa:", 1, 10 + 40, -1, 10 + 10},                   // auto-sized label
        {u"Vendedor", 1, 10, -1, 10 + 15},                        // column title
        {u"Norte", 1, -1, -1, 10 + 20 + 1},                       // first group header right under the page header
        {u"alfa", 1, -1, -1, 10 + 20 + 6 + 0.3},                  // first detail line
    };
    for (const Expect &e : expects) {
        const PdfWord *w = s_pdf->find(QString::fromUtf16(e.word), e.page);
        const std::string name = QString::fromUtf16(e.word).toStdString();
        ASSERT_TRUE(w) << name;
        // Only the edge the alignment fixes is checked. The other one moves with the width of the
        // text, so the table marks it -1.
        if (e.left >= 0) {
            EXPECT_NEAR(w->box.left(), e.left, kTolerance) << name;
        }
        if (e.right >= 0) {
            EXPECT_NEAR(w->box.right(), e.right, kTolerance) << name;
        }
        EXPECT_NEAR(w->box.top(), e.top, kTolerance) << name;
    }
    // the description column starts at 10 + 45 mm
    const PdfWord *alfa = s_pdf->find(u"alfa"_s, 1);
    // Guards the comparisons below, which read the box of this word to find the first detail row.
    ASSERT_TRUE(alfa);
    // "Picanha" may stand on several rows of the page, so only the one level with "alfa" is
    // measured. The flag makes the test fail when no such word exists, where the loop alone would
    // pass in silence.
    bool descriptionFound = false;
    for (const PdfWord &w : s_pdf->words)
        if (w.page == 1 && w.text == u"Picanha"_s && std::abs(w.box.top() - alfa->box.top()) < 0.1) {
            EXPECT_NEAR(w.box.left(), 10 + 45, kTolerance);
            descriptionFound = true;
        }
    EXPECT_TRUE(descriptionFound);
    // the value column is right-aligned at 10 + 160 + 30 mm on every detail line
    const QString firstValue = brl(s_data->lines[0].value);
    const PdfWord *value = s_pdf->find(firstValue, 1);
    ASSERT_TRUE(value) << firstValue.toStdString();
    EXPECT_NEAR(value->box.right(), 200, kTolerance);
}

TEST_F(DemoReportPdf, StretchingDetailKeepsEmptyLinesAndPushesTheNextLineDown)
{
    const PdfWord *alfa = s_pdf->find(u"alfa"_s, 1);
    const PdfWord *gama = s_pdf->find(u"gama"_s, 1);
    ASSERT_TRUE(alfa && gama);
    // Serves below as the height of one printed line, to tell where the third line of the
    // description ends.
    const double lineHeight = alfa->box.height();   // one line of 7 pt text
    // One line is 7 × 1.149 × 25.4 / 72 = 2.84 mm high, so "gama" must sit 5.67 mm below "alfa".
    // If the empty line between them were dropped, the gap would be 2.84 mm, far outside the
    // tolerance.
    EXPECT_NEAR(gama->box.top() - alfa->box.top(), 2 * (7 * 1.149 * 25.4 / 72), 0.3);   // the empty line stays
    // the seller's second line starts below the three lines of the first
    const QString second = s_data->lines[1].description.section(u' ', 1, 1);
    const PdfWord *next = s_pdf->find(second, 1);
    ASSERT_TRUE(next) << second.toStdString();
    // The two limits together say that the next row neither overlaps the stretched one nor leaves
    // more than 1 mm of extra space under it.
    EXPECT_GE(next->box.top(), gama->box.top() + lineHeight - 0.1);
    EXPECT_LE(next->box.top(), gama->box.top() + lineHeight + 1.0);
    // the long description wraps inside its 60 mm column
    const PdfWord *continues = s_pdf->find(u"continua"_s);
    ASSERT_TRUE(continues);
    // The column's right edge is 10 + 45 + 60 = 115 mm. A text that did not wrap would run past
    // it.
    EXPECT_LE(continues->box.right(), 10 + 45 + 60 + 0.1);
}

// Adds up the rows again without the engine and expects the printed footers to show the same
// amounts, in the order in which the groups first appear.
TEST_F(DemoReportPdf, GroupTotalsAndOverallTotal)
{
    std::vector<QString> expectedRegion, expectedSeller;
    std::map<QString, double> region, seller;
    std::map<QString, int> sellerLines;
    // The maps sort by name, so the order of first appearance is kept apart in these vectors.
    std::vector<QString> regionOrder, sellerOrder;
    double total = 0;
    for (const DemoLine &l : s_data->lines) {
        // Has to come before the sums below: operator[] creates the entry, and count() would then
        // no longer tell a new region from a known one.
        if (!region.count(l.region))
            regionOrder.push_back(l.region);
        if (!seller.count(l.seller))
            sellerOrder.push_back(l.seller);
        region[l.region] += l.value;
        seller[l.seller] += l.value;
        ++sellerLines[l.seller];
        total += l.value;
    }
    for (const QString &r : regionOrder)
        expectedRegion.push_back(u"Total da região: "_s + brl(region[r]));
    // A seller with one line gets no expected footer, so a footer printed for such a seller makes
    // the sizes differ.
    for (const QString &s : sellerOrder)
        if (sellerLines[s] > 1)   // the handler hides the footer of one-line sellers
            expectedSeller.push_back(u"Total do vendedor: %1 %2"_s.arg(sellerLines[s]).arg(brl(seller[s])));

    // Whole lines are gathered, so a stray word on a total line fails the comparison just as a
    // wrong amount does.
    std::vector<QString> printedRegion, printedSeller;
    for (const auto &line : linesStartingWith(u"Total da região:"_s))
        printedRegion.push_back(line.text);
    for (const auto &line : linesStartingWith(u"Total do vendedor:"_s))
        printedSeller.push_back(line.text);
    EXPECT_EQ(printedRegion, expectedRegion);
    // The sizes must agree before the loop indexes both vectors with the same i.
    ASSERT_EQ(printedSeller.size(), expectedSeller.size());
    for (std::size_t i = 0; i < printedSeller.size(); ++i)
        EXPECT_EQ(printedSeller[i].toStdString(), expectedSeller[i].toStdString());

    const auto overall = linesStartingWith(u"Total Geral:"_s);
    ASSERT_EQ(overall.size(), 1u);
    EXPECT_EQ(overall[0].text, u"Total Geral: "_s + brl(total));
    // The overall total belongs after the last group, and the test expects it on the last page of
    // the document.
    EXPECT_EQ(overall[0].page, s_pdf->pageCount);
    EXPECT_TRUE(s_pdf->find(u"-1.234,50"_s)) << "negative values keep their minus sign";
}

TEST_F(DemoReportPdf, SubReportPrintsInTheSummaryInTheSameDocument)
{
    const auto lines = s_pdf->lines();
    // Index of the first line with the prefix, or -1. The growing order asserted below also rules
    // out a missing line, because the first index must be at least 0 and each later one greater.
    auto indexOf = [&](const QString &prefix) {
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (lines[i].text.startsWith(prefix))
                return int(i);
        return -1;
    };
    const int overall = indexOf(u"Total Geral:"_s);
    const int title = indexOf(u"Resumo por produto"_s);
    const int end = indexOf(u"Fim do relatório"_s);
    ASSERT_GE(overall, 0);
    ASSERT_GT(title, overall);
    ASSERT_GT(end, title);
    // Keyed by the first word of the description. The map's ascending order is also the order in
    // which the sub-report's rows are expected.
    std::map<QString, double> perProduct;
    double total = 0;
    for (const DemoLine &l : s_data->lines) {
        perProduct[l.description.section(u' ', 0, 0)] += l.value;
        total += l.value;
    }
    // Walks the lines one by one from the sub-report's title. With the title at 10 and three
    // products, the rows are 11 to 13, the child's summary is 14 and the closing line must be 15.
    int row = title + 1;
    for (const auto &[product, sum] : perProduct)
        EXPECT_EQ(lines[row++].text, product + u' ' + brl(sum));
    // the child's summary: its own total and the variable set by its handler
    EXPECT_EQ(lines[row].text, brl(total / perProduct.size()) + u' ' + brl(total));
    // Leaves no room for an extra line, such as a page footer, between the child's summary and the
    // closing line.
    EXPECT_EQ(row + 1, end);
}

TEST_F(DemoReportPdf, RepeatedSellerNamesAreSuppressed)
{
    std::map<QString, int> printed;
    // Anchored at the start of the line and asking for two digits, so neither the column title
    // "Vendedor" nor "Total do vendedor:" is counted. Only the matched name becomes the key,
    // without the rest of the row.
    static const QRegularExpression sellerName(u"^Vendedor \\d\\d"_s);
    for (const auto &line : s_pdf->lines()) {
        const auto match = sellerName.match(line.text);
        if (match.hasMatch())
            ++printed[match.captured()];
    }
    std::set<QString> sellers;
    for (const DemoLine &l : s_data->lines)
        sellers.insert(l.seller);
    // Each seller must be printed at least once. Together with the count of 1 below, that makes
    // exactly once.
    ASSERT_EQ(printed.size(), sellers.size());
    for (const auto &[name, count] : printed)
        EXPECT_EQ(count, 1) << name.toStdString();
}

// Pages of each seller's lines, found by their "item-<seller>-<line>" tokens.
std::map<QString, std::set<int>> pagesPerSeller(const std::vector<report::Page> &pages)
{
    // The set drops repeated pages, so its size is the number of different pages a seller is
    // spread over. Texts without the token add nothing.
    std::map<QString, std::set<int>> out;
    static const QRegularExpression item(u"item-(\\d+)-"_s);
    for (const report::Page &p : pages)
        for (const report::TextRun &t : p.texts) {
            const auto m = item.match(t.text);
            if (m.hasMatch())
                out[m.captured(1)].insert(p.number);
        }
    return out;
}

TEST_F(DemoReportPdf, SellersAreKeptOnOnePageWhenTheyFit)
{
    // A page set of size one means that the seller's token-bearing lines did not cross a page
    // break.
    for (const auto &[seller, pages] : pagesPerSeller(s_report->generatePages()))
        EXPECT_EQ(pages.size(), 1u) << "seller " << seller.toStdString();

    // The same data without keep-together splits a seller: the check above means something.
    report::Layout layout = report::loadLayout(demoLayoutPath());
    // Changes a freshly loaded layout, so the shared report keeps its own setting. groups[1] is
    // the seller group, inside the region group at index 0.
    layout.report.groups[1].keepTogether = false;
    auto loose = makeDemoReport(*s_data, std::move(layout));
    int split = 0;
    // The comparison is a bool and adds 1 for each seller found on more than one page.
    for (const auto &[seller, pages] : pagesPerSeller(loose->generatePages()))
        split += pages.size() > 1;
    EXPECT_GT(split, 0);
}

// For each region header, looks on the same page for a detail text further down. A header alone at
// the bottom has none.
TEST_F(DemoReportPdf, RegionHeaderIsNeverLeftAloneAtTheBottomOfAPage)
{
    const auto pages = s_report->generatePages();
    for (const report::Page &p : pages) {
        for (const report::TextRun &t : p.texts) {
            if (!t.text.startsWith(u"Região "_s))
                continue;
            // A text counts only when it starts more than 1 mm below the header, which leaves out
            // the header itself and texts level with it. "alfa" is accepted beside the item tokens
            // because it is the detail printed under the first header.
            bool followed = false;
            for (const report::TextRun &u : p.texts)
                followed = followed || (u.box.top() > t.box.top() + 1 && u.text.contains(u"item-"_s))
                    || (u.box.top() > t.box.top() + 1 && u.text.contains(u"alfa"_s));
            EXPECT_TRUE(followed) << t.text.toStdString() << " on page " << p.number;
        }
    }
}

// Compares two display lists position by position, so the same items in another order count as
// different. On false, why holds the first difference found. On true it is left untouched.
bool sameItems(const report::Page &a, const report::Page &b, std::string &why)
{
    // The counts are compared first because the loops below use one index for both pages.
    if (a.texts.size() != b.texts.size() || a.lines.size() != b.lines.size() || a.rects.size() != b.rects.size()
        || a.images.size() != b.images.size()) {
        why = "item counts differ";
        return false;
    }
    for (std::size_t i = 0; i < a.texts.size(); ++i)
        if (a.texts[i].text != b.texts[i].text || a.texts[i].box != b.texts[i].box || !(a.texts[i].font == b.texts[i].font)) {
            why = "text " + a.texts[i].text.toStdString() + " / " + b.texts[i].text.toStdString();
            return false;
        }
    for (std::size_t i = 0; i < a.lines.size(); ++i)
        if (a.lines[i].line != b.lines[i].line || a.lines[i].weight != b.lines[i].weight) {
            why = "line";
            return false;
        }
    // QImage compares the contents of two pictures, so separate copies of the same picture are
    // equal.
    for (std::size_t i = 0; i < a.images.size(); ++i)
        if (a.images[i].box != b.images[i].box || a.images[i].image != b.images[i].image) {
            why = "image";
            return false;
        }
    return true;
}

// Each word of one reading with the word of the same text nearest to it in
// the other: poppler's reading order of words on one baseline may differ.
double largestWordShift(const PdfText &a, const PdfText &b, std::string &worst)
{
    // Stays 0 when the words have not moved or a has none, and worst is then left as the caller
    // passed it.
    double largest = 0;
    for (const PdfWord &w : a.words) {
        // Remains 1e9 when the other reading lacks the word on that page, which then exceeds the
        // limit of the caller. Words found only in b go unnoticed, so a full comparison needs a
        // second call with the arguments swapped.
        double nearest = 1e9;
        for (const PdfWord &v : b.words)
            if (v.page == w.page && v.text == w.text)
                nearest = std::min(nearest, std::max({std::abs(v.box.left() - w.box.left()),
                                                      std::abs(v.box.top() - w.box.top()),
                                                      std::abs(v.box.right() - w.box.right())}));
        if (nearest > largest) {
            largest = nearest;
            worst = w.text.toStdString();
        }
    }
    return largest;
}

// Returns the standard output only. When the program does not start or takes over a minute, the
// result is empty and exitCode is not written, so callers give it a failing value beforehand.
QByteArray runTool(const QString &program, const QStringList &arguments, int *exitCode = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000))
        return {};
    if (exitCode)
        *exitCode = process.exitCode();
    return process.readAllStandardOutput();
}

TEST_F(DemoReportPdf, PrinterToFileAndViewerGiveTheSamePages)
{
    // Printer device printing to a file, without its dialog
    s_report->setDeviceType(u"Printer"_s);
    // A file of its own, because demo.pdf is still needed by other tests of the suite.
    s_report->setTextFileName(s_dir->filePath(u"printer.pdf"_s));
    ASSERT_TRUE(s_report->print());
    const PdfText printed = readPdf(s_dir->filePath(u"printer.pdf"_s));
    ASSERT_EQ(printed.pageCount, s_pdf->pageCount);
    ASSERT_EQ(printed.words.size(), s_pdf->words.size());
    std::string worst;
    // Called in both directions, so that a word present in only one of the files is noticed too.
    EXPECT_LT(largestWordShift(printed, *s_pdf, worst), 0.05) << worst;
    EXPECT_LT(largestWordShift(*s_pdf, printed, worst), 0.05) << worst;

    // the screen viewer holds the same display lists
    report::Viewer viewer;
    viewer.resize(800, 600);
    // The viewer is attached before the report is printed to the "Screen" device, and its pages
    // are counted only after finishGeneration().
    viewer.setReport(s_report);
    s_report->setDeviceType(u"Screen"_s);
    ASSERT_TRUE(s_report->print());
    viewer.finishGeneration();
    const auto pages = s_report->generatePages();
    ASSERT_EQ(viewer.pageCount(), int(pages.size()));
    for (int i = 0; i < viewer.pageCount(); ++i) {
        std::string why;
        // The viewer numbers its pages from 1, the vector from 0.
        EXPECT_TRUE(sameItems(*viewer.page(i + 1), pages[i], why)) << "page " << i + 1 << ": " << why;
    }
    // and draws them: the silver shape of the header is on screen
    const QImage shown = viewer.renderPage(1, 2.0);
    // The page is drawn at 2 pixels per millimetre. The point at 180.5 mm across and 20 mm down is
    // therefore pixel (361, 40), inside the silver shape and clear of its border.
    EXPECT_EQ(shown.pixelColor(int((10 + 170 + 0.5) * 2), int((10 + 9.5 + 0.5) * 2)), QColor(u"silver"_s));
    // Puts the shared report back as SetUpTestSuite() left it, for the tests that run afterwards.
    s_report->setDeviceType(u"PDFFile"_s);
    s_report->setTextFileName(s_dir->filePath(u"demo.pdf"_s));
}

// Our PDF against Qt's own PDF writer's (the "Printer" device writing to a
// file) for the same pages: a valid file, every font embedded as a subset,
// the same text layout and the same pictures at 100 dpi (glyph edges may
// differ by anti-aliasing, nothing more).
void expectSameDocument(const QString &ours, const QString &qts, const QString &scratch, int minimumFonts)
{
    // Stays -1 when qpdf cannot be run or does not finish, so a missing tool fails the check
    // below.
    int exitCode = -1;
    runTool(u"qpdf"_s, {u"--check"_s, ours}, &exitCode);
    EXPECT_EQ(exitCode, 0) << "qpdf --check";

    // As with pdfimages, the first two rows are titles and a rule.
    const QStringList fonts = QString::fromUtf8(runTool(u"pdffonts"_s, {ours})).split(u'\n', Qt::SkipEmptyParts).mid(2);
    EXPECT_GE(fonts.size(), minimumFonts);
    for (const QString &font : fonts) {
        const QStringList columns = font.simplified().split(u' ');
        ASSERT_GE(columns.size(), 7) << font.toStdString();
        // A subset font carries a tag and a plus sign before its name, as in "ABCDEF+Name".
        EXPECT_TRUE(columns[0].contains(u'+')) << font.toStdString();
        // Counted from the right because the font type may be one word or two. In "ABCDEF+Name CID
        // TrueType Identity-H yes yes yes 12 0" there are nine columns, and mid(4, 3) picks the
        // three flags before the object number and generation.
        EXPECT_EQ(columns.mid(columns.size() - 5, 3), (QStringList {u"yes"_s, u"yes"_s, u"yes"_s}))   // emb sub uni
            << font.toStdString();
    }

    const QByteArray ourText = runTool(u"pdftotext"_s, {u"-layout"_s, ours, u"-"_s});
    // Two failed runs would both give an empty text and compare as equal. This check rules that
    // out.
    EXPECT_FALSE(ourText.isEmpty());
    EXPECT_EQ(ourText.toStdString(), runTool(u"pdftotext"_s, {u"-layout"_s, qts, u"-"_s}).toStdString());
    std::string worst;
    const PdfText a = readPdf(ours), b = readPdf(qts);
    ASSERT_EQ(a.pageCount, b.pageCount);
    EXPECT_LT(largestWordShift(a, b, worst), 0.1) << worst;

    // pdftoppm adds the page number and ".png" to the prefix it is given, and the loop below
    // rebuilds those names.
    runTool(u"pdftoppm"_s, {u"-r"_s, u"100"_s, u"-png"_s, ours, scratch + u"-ours"_s});
    runTool(u"pdftoppm"_s, {u"-r"_s, u"100"_s, u"-png"_s, qts, scratch + u"-qt"_s});
    for (int page = 1; page <= a.pageCount; ++page) {
        // pdftoppm pads the number to the digits of the page count: page 3 is "3" in a document of
        // 8 pages and "03" in one of 12.
        const QString number = a.pageCount >= 10 ? u"%1"_s.arg(page, 2, 10, QChar(u'0')) : QString::number(page);
        const QImage mine(scratch + u"-ours-"_s + number + u".png"_s), theirs(scratch + u"-qt-"_s + number + u".png"_s);
        ASSERT_FALSE(mine.isNull()) << page;
        // Qt rounds the paper to whole points (A4: 595 x 842), we keep its size (595.28 x 841.89)
        ASSERT_LE(std::abs(mine.width() - theirs.width()) + std::abs(mine.height() - theirs.height()), 1) << page;
        int differing = 0, inked = 0;
        // Only the area common to both pictures is compared, since they may differ by one pixel in
        // width or height.
        for (int y = 0; y < std::min(mine.height(), theirs.height()); ++y)
            for (int x = 0; x < std::min(mine.width(), theirs.width()); ++x) {
                const QRgb p = mine.pixel(x, y), q = theirs.pixel(x, y);
                // Counts the dark pixels of Qt's picture alone, as the measure of how much there
                // is on the page.
                inked += qGray(q) < 160;
                // A pixel differs when its worst colour channel is off by more than 96 of 255,
                // which leaves room for softer or harder glyph edges.
                differing += std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                       std::abs(qBlue(p) - qBlue(q))}) > 96;
            }
        // A nearly blank page would prove nothing, and it would also bring the limit below close
        // to zero.
        EXPECT_GT(inked, 500) << page;
        // Less than one in a hundred: with 20000 inked pixels, at most 199 may differ.
        EXPECT_LT(differing, inked / 100) << "page " << page << ": " << differing << " of " << inked << " inked pixels";
    }
}

TEST_F(DemoReportPdf, LooksAndReadsLikeQtsPdfOutput)
{
    // This is the file written by SetUpTestSuite(). It is not printed again here, only Qt's
    // version is.
    const QString ours = s_dir->filePath(u"demo.pdf"_s);
    const QString qts = s_dir->filePath(u"qt.pdf"_s);
    s_report->setDeviceType(u"Printer"_s);
    s_report->setTextFileName(qts);
    ASSERT_TRUE(s_report->print());
    // Restores the shared report before the comparison, whose result has no bearing on it.
    s_report->setDeviceType(u"PDFFile"_s);
    s_report->setTextFileName(ours);
    expectSameDocument(ours, qts, s_dir->filePath(u"demo"_s), 3);   // regular, bold, italic
}

// Every kind of drawing on one page: underlined, coloured and clipped text,
// other scripts, outlined and filled shapes, coloured lines, a picture with
// transparency centred in its box, a word-wrapped text.
TEST(ReportPdfDevice, DrawsEveryItemAsQtsWriterDoes)
{
    QTemporaryDir dir;
    const QString layout = dir.filePath(u"items.json"_s);
    QFile file(layout);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({
  "documentName": "Itens ç", "allowPrintToFile": true,
  "page": { "paper": "A5", "orientation": "landscape" },
  "report": { "name": "itens", "pipeline": "P", "bands": [
    { "type": "detail", "height": 60, "elements": [
      { "type": "label", "text": "Sublinhado em azul", "left": 2, "top": 2, "autoSize": true, "height": 5,
        "color": "#1040c0", "font": { "size": 11, "underline": true } },
      { "type": "label", "text": "Um texto largo demais para a caixa", "left": 2, "top": 9, "width": 25, "height": 4 },
      { "type": "label", "text": "Ωμέγα Привет € ção", "left": 60, "top": 2, "width": 80, "height": 5,
        "align": "center", "font": { "family": "DejaVu Sans", "size": 10, "italic": true } },
      { "type": "field", "field": "TEXTO", "left": 60, "top": 9, "width": 40, "height": 4, "wordWrap": true },
      { "type": "shape", "left": 2, "top": 20, "width": 30, "height": 12, "fill": "#ffe080", "outline": true,
        "weight": 1.5, "color": "#800000" },
      { "type": "line", "left": 40, "top": 20, "orientation": "vertical", "length": 30, "weight": 2, "color": "green" },
      { "type": "line", "left": 45, "top": 35, "length": 60, "weight": 0.25 },
      { "type": "image", "name": "foto", "left": 110, "top": 20, "width": 40, "height": 30, "mode": "center" }
    ] } ] }
})");
    // Writes the buffered text out to disk before loadLayout() reads the file by name.
    file.close();
    // A single row prints the detail band once, so the items are all on one page.
    report::MemoryPipeline rows({u"TEXTO"_s}, {{u"Primeira linha que quebra em várias linhas dentro da caixa"_s}});
    report::Report rep;
    rep.loadLayout(layout);
    // The name has to be the one the layout gives under "pipeline".
    rep.setPipeline(u"P"_s, &rows);
    QImage picture(80, 50, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    // Leaves a transparent frame of 10 pixels. Inside it the alpha falls from left to right, from
    // 255 at x = 10 to 255 - 4 × 59 = 19 at x = 69, so many degrees of transparency are compared.
    for (int y = 10; y < 40; ++y)
        for (int x = 10; x < 70; ++x)
            picture.setPixelColor(x, y, QColor(200, 30, 30, 255 - 4 * (x - 10)));
    // At this resolution the 80 × 50 pixels measure about 21 × 13 mm, less than the box of 40 × 30
    // mm, so centring has a visible effect.
    picture.setDotsPerMeterX(3780);   // 96 dpi
    picture.setDotsPerMeterY(3780);
    // Has to follow loadLayout(), because the element is looked up by the name the layout gives
    // it.
    rep.element(u"foto"_s).setPicture(picture);
    rep.setShowPrintDialog(false);
    const QString ours = dir.filePath(u"ours.pdf"_s), qts = dir.filePath(u"qt.pdf"_s);
    rep.setDeviceType(u"Printer"_s);
    rep.setTextFileName(qts);
    ASSERT_TRUE(rep.print());
    rep.setDeviceType(u"PDFFile"_s);
    rep.setTextFileName(ours);
    ASSERT_TRUE(rep.print());
    // The layout asks for two faces, the default one and an italic DejaVu Sans.
    expectSameDocument(ours, qts, dir.filePath(u"items"_s), 2);
    // Looks right is not enough: the glyphs must also map back to their characters, here in Greek,
    // Cyrillic and accented Latin.
    EXPECT_TRUE(QString::fromUtf8(runTool(u"pdftotext"_s, {ours, u"-"_s})).contains(u"Ωμέγα Привет € ção"_s));
    // pdfinfo prints the title stored in the file, which must be the layout's documentName with
    // its accent intact.
    EXPECT_EQ(QString::fromUtf8(runTool(u"pdfinfo"_s, {ours})).contains(u"Itens ç"_s), true);
}

} // namespace

namespace {

TEST(DemoReportPages, ADescriptionLongerThanAPageContinuesOnTheNextPage)
{
    auto data = makeDemoData(1);
    QStringList lines;
    // At about 2.84 mm for a line of 7 pt text, 120 lines need some 340 mm, more than the whole
    // 297 mm of the paper.
    for (int i = 1; i <= 120; ++i)
        lines << u"linha-%1"_s.arg(i);
    data->sales.clear();
    // Both rows name the same region and seller, so no group footer or header comes between the
    // long description and the next row.
    data->sales.appendRow({u"Região Norte"_s, u"Vendedor 01"_s, lines.join(u'\n'), 1.0, 2.0, qint64(2)});
    data->sales.appendRow({u"Região Norte"_s, u"Vendedor 01"_s, u"Alcatra depois"_s, 1.0, 2.0, qint64(2)});
    auto rep = makeDemoReport(*data);
    const auto pages = rep->generatePages();
    ASSERT_GE(pages.size(), 2u);

    std::map<QString, int> pageOf;
    // The footer starts at 297 - 10 - 6 = 281 mm, and the cut description has to end above it.
    const double footerTop = 297 - 10 - 6;
    for (const report::Page &p : pages)
        for (const report::TextRun &t : p.texts) {
            if (t.text.startsWith(u"linha-"_s) || t.text == u"Alcatra depois"_s) {
                // Checked before the page is stored, so a line printed on both sides of the cut is
                // reported.
                EXPECT_EQ(pageOf.count(t.text), 0u) << t.text.toStdString();
                pageOf[t.text] = p.number;
                EXPECT_LE(t.box.bottom(), footerTop + 0.01) << t.text.toStdString() << " runs into the page footer";
            }
        }
    // The 120 lines and the row after them. A line lost at the cut would make this smaller.
    ASSERT_EQ(pageOf.size(), 121u);   // every line printed once
    EXPECT_EQ(pageOf[u"linha-1"_s], 1);
    // The last line and the row after it share page 2, so the rest of the description is followed
    // directly by the next detail.
    EXPECT_EQ(pageOf[u"linha-120"_s], 2);
    EXPECT_EQ(pageOf[u"Alcatra depois"_s], 2);
    // the counting pass cuts the same way: the PDF's "de N" is its page count
    QTemporaryDir dir;
    rep->setDeviceType(u"PDFFile"_s);
    rep->setTextFileName(dir.filePath(u"long.pdf"_s));
    rep->print();
    const PdfText pdf = readPdf(dir.filePath(u"long.pdf"_s));
    ASSERT_EQ(pdf.pageCount, int(pages.size()));
    // arg() replaces both %1 markers with the same number, giving "Página 2 de 2" for two pages.
    EXPECT_TRUE(pdf.pageTexts.back().contains(u"Página %1 de %1"_s.arg(pdf.pageCount)));
}

} // namespace
