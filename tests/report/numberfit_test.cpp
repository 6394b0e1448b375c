// A number never loses a digit: in a box too narrow for it, its font shrinks
// (down to a floor) and past the floor it runs out of the box on the side
// away from its alignment. Names are still clipped by their boxes.
#include "demoreport.h"
#include "pdftext.h"
#include "report/numberformat.h"
#include <QRawFont>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// One inch is 25.4 mm or 72 pt, so 7 pt are about 2.47 mm.
constexpr double kMmPerPt = 25.4 / 72.0;

// Width (mm) and ascent (mm) of a text at a font, measured here with the font
// file's design metrics, independently of the engine.
struct Measure {
    double width;
    double ascent;
};
Measure measure(const QString &text, const report::FontStyle &style)
{
    QFont font(style.family);
    font.setPointSizeF(style.pointSize);
    font.setBold(style.bold);
    // Hinting and kerning are both off, so the width is the plain sum of the glyphs' design
    // advances.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(false);
    QRawFont raw = QRawFont::fromFont(font);
    // With the pixel size set to the point size, one pixel stands for one point. Widths and ascent
    // come out in points and are turned into millimetres on return.
    raw.setPixelSize(style.pointSize);
    const QList<quint32> glyphs = raw.glyphIndexesForString(text);
    // Sized beforehand, because the call below writes one advance per glyph through the raw
    // pointer.
    QList<QPointF> advances(glyphs.size());
    raw.advancesForGlyphIndexes(glyphs.constData(), advances.data(), int(glyphs.size()), QRawFont::UseDesignMetrics);
    double width = 0;
    for (const QPointF &a : advances)
        width += a.x();
    return {width * kMmPerPt, raw.ascent() * kMmPerPt};
}

// The narrowest numeric boxes of the commission report, and a name column.
struct Column {
    const char *name;
    double width;    // mm
    double size;     // pt
    bool bold;
    report::Align align;
    const char *mask;
};
const Column kColumns[] = {
    {"rate", 8.203, 7, false, report::Align::Right, "#,0.00;-#,0.00"},
    {"quantity", 14.023, 7, false, report::Align::Right, "#,0.000;-#,0.000"},
    {"total", 15.610, 7, true, report::Align::Right, "#,0.00;-#,0.00"},
    {"table", 10.576, 7, false, report::Align::Center, "#,0"},
    {"code", 8.203, 8, false, report::Align::Left, "0"},
};
// The gap is the distance between the left edges of two columns, not the space between them. It is
// wide enough for a number to run out of its box without reaching the next column.
constexpr double kLeftMargin = 6.35, kGap = 30;   // mm

report::Layout numbersLayout()
{
    report::Layout layout;
    layout.report.name = u"numeros"_s;
    layout.report.pipeline = u"Numeros"_s;
    report::BandDef detail;
    detail.type = report::BandType::Detail;
    // Rows therefore follow each other every 4 mm, which the tests rely on when they work out
    // where row r starts.
    detail.height = 4;
    double left = 5;
    for (const Column &c : kColumns) {
        report::ElementDef e;
        e.type = report::ElementType::Field;
        e.name = QString::fromUtf8(c.name);
        // The number columns all show the same value, so each one is tried in five widths, fonts
        // and masks.
        e.field = u"VALOR"_s;
        e.left = left;
        e.width = c.width;
        e.height = 3.704;
        e.font.pointSize = c.size;
        e.font.bold = c.bold;
        e.align = c.align;
        e.format = QString::fromUtf8(c.mask);
        detail.elements.push_back(e);
        left += kGap;
    }
    report::ElementDef name;
    name.type = report::ElementType::Field;
    name.field = u"NOME"_s;
    // After five columns left is 5 + 5 × 30 = 155 mm. The font is left at its default, which the
    // test compares against.
    name.left = left;
    name.width = 10;
    name.height = 3.704;
    detail.elements.push_back(name);
    layout.report.bands.push_back(detail);
    return layout;
}

std::vector<double> values()
{
    std::vector<double> out;
    // Thirteen powers of ten, and with the four values below 17 rows in all.
    for (int k = 0; k <= 12; ++k)
        out.push_back(std::pow(10.0, k));
    out.insert(out.end(), {999999999999.99, -999999999999.99, 395893477.51, 0.5});
    return out;
}

class NumberFit : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The cells of appendRow() follow this order of field names.
        pipe.setFieldNames({u"VALOR"_s, u"NOME"_s});
        for (double v : values())
            pipe.appendRow({v, u"Antônio Carlos da Silva"_s});
        rep.setLayout(numbersLayout());
        rep.setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
        rep.setPipeline(u"Numeros"_s, &pipe);
    }
    // Declared before the report, which holds its address, and so destroyed after it.
    report::MemoryPipeline pipe;
    report::Report rep;
};

TEST_F(NumberFit, NumbersOfOneToTenToTheTwelfthKeepEveryDigit)
{
    const std::vector<report::Page> pages = rep.generatePages();
    // 17 rows of 4 mm take 68 mm, so they fit on one page and the texts can be indexed from its
    // start.
    ASSERT_EQ(pages.size(), 1u);
    const std::vector<report::TextRun> &texts = pages[0].texts;
    const std::vector<double> rows = values();
    const int perRow = int(std::size(kColumns)) + 1;
    // Five numbers and a name per row: 17 × 6 = 102 texts. The indexing below depends on this
    // count.
    ASSERT_EQ(texts.size(), rows.size() * perRow);

    const QLocale locale(QLocale::Portuguese, QLocale::Brazil);
    int shrunk = 0, ranOut = 0;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < perRow - 1; ++c) {
            const Column &col = kColumns[c];
            // Texts come row by row in the order of the layout's elements, so row 2, column 3 is
            // text 2 × 6 + 3 = 15.
            const report::TextRun &run = texts[r * perRow + c];
            SCOPED_TRACE(std::string(col.name) + " " + run.text.toStdString());
            // The box as the layout asks for it, with the one margin used for both left and top.
            // Column 1 of row 2 starts at 6.35 + 5 + 30 = 41.35 mm across and 6.35 + 8 = 14.35 mm
            // down.
            const QRectF design(kLeftMargin + 5 + c * kGap, kLeftMargin + r * 4, col.width, 3.704);
            report::FontStyle designFont;
            designFont.pointSize = col.size;
            designFont.bold = col.bold;

            // Compared with the full formatted number, so a shortened text fails even when it fits
            // its box.
            EXPECT_EQ(run.text, report::formatNumber(rows[r], QString::fromUtf8(col.mask), locale));
            const Measure m = measure(run.text, run.font);
            EXPECT_LE(m.width, run.box.width() + 0.02) << "the device would clip it";
            const Measure atDesign = measure(run.text, designFont);
            // A number that fits at its design size must keep both font and box unchanged. The
            // checks after this block are for the numbers that do not fit.
            if (atDesign.width <= col.width) {
                EXPECT_EQ(run.font, designFont);
                EXPECT_EQ(run.box, design);
                continue;
            }
            // The floor is 60 % of the size but not under 5 pt: for 7 pt that is max(5, 4.2) = 5.
            // The min() keeps a design font already smaller than 5 pt from being expected to grow.
            EXPECT_GE(run.font.pointSize, std::min(col.size, std::max(5.0, 0.6 * col.size)) - 1e-9);
            EXPECT_LT(run.font.pointSize, col.size);
            // A smaller font has a smaller ascent, so its box must start lower for the digits to
            // stay in line with the rest of the row.
            EXPECT_NEAR(run.box.top() + m.ascent, design.top() + atDesign.ascent, 0.01) << "same baseline";
            ++shrunk;
            if (run.box.width() > col.width + 1e-6)
                ++ranOut;
            // The edge or centre the alignment fixes has to stay where the layout put it, and the
            // box may grow only away from it.
            switch (col.align) {
            case report::Align::Right:
                EXPECT_NEAR(run.box.right(), design.right(), 1e-6);
                EXPECT_LE(run.box.left(), design.left() + 1e-6);
                break;
            case report::Align::Left:
                EXPECT_NEAR(run.box.left(), design.left(), 1e-6);
                break;
            case report::Align::Center:
                EXPECT_NEAR(run.box.center().x(), design.center().x(), 1e-6);
                break;
            }
        }
        // The name is the last text of its row. Its box of 10 mm stays as it is although the name
        // is wider.
        const report::TextRun &name = texts[r * perRow + perRow - 1];
        EXPECT_EQ(name.font, report::FontStyle()) << "texts keep their font";
        EXPECT_DOUBLE_EQ(name.box.width(), 10) << "and are clipped by their box";
    }
    // Numbers that ran out are counted in shrunk too, so being greater means that at least one
    // shrank and then fitted.
    EXPECT_GT(shrunk, ranOut) << "most shrink into their box";
    EXPECT_GT(ranOut, 0) << "the widest run out of it past the floor";
}

TEST_F(NumberFit, PdfDrawsEachNumberInsideItsPlace)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"numeros.pdf"_s);
    rep.setDeviceType(u"PDFFile"_s);
    rep.setTextFileName(path);
    rep.setShowPrintDialog(false);
    ASSERT_TRUE(rep.print());
    const PdfText pdf = readPdf(path);
    // Laid out again after printing. The boxes of this display list are what the words in the PDF
    // are held against.
    const std::vector<report::TextRun> texts = rep.generatePages().at(0).texts;
    const std::vector<double> rows = values();
    const int perRow = int(std::size(kColumns)) + 1;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < perRow - 1; ++c) {
            const QRectF design(kLeftMargin + 5 + c * kGap, kLeftMargin + r * 4, kColumns[c].width, 3.704);
            const report::TextRun &run = texts[r * perRow + c];
            const PdfWord *word = nullptr;
            // Some columns share a mask and print the same text on one row, so the text alone does
            // not identify a word. It must also lie within 1.5 mm of the row's centre, with rows 4
            // mm apart, and within 10 mm of its own column.
            for (const PdfWord &w : pdf.words)
                if (w.text == run.text && std::abs(w.box.center().y() - design.center().y()) < 1.5
                    && w.box.right() > design.left() - 10 && w.box.left() < design.right() + 10)
                    word = &w;
            ASSERT_TRUE(word) << run.text.toStdString();
            // whole where the display list says, and inside the column unless past the floor
            EXPECT_GE(word->box.left(), run.box.left() - 0.2) << run.text.toStdString();
            EXPECT_LE(word->box.right(), run.box.right() + 0.2) << run.text.toStdString();
            // A number past the floor has a box wider than its column and is held only to that
            // box. The others must also stay inside the column's left edge.
            if (run.box.width() <= design.width() + 1e-6) {
                EXPECT_GE(word->box.left(), design.left() - 0.2) << run.text.toStdString();
            }
        }
    }
}

} // namespace
