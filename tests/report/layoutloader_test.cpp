/*
 * Checks that a JSON layout becomes the expected structure and that a faulty one is refused with a
 * message naming the file and the fault. One test reads the demonstration layout from disk and a
 * small layout from memory, the other runs a table of broken texts through the parser.
 */
#include "demoreport.h"
#include "report/error.h"
#include "report/layoutloader.h"
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(LayoutLoader, ReadsTheDemonstrationLayout)
{
    const report::Layout layout = report::loadLayout(demoLayoutPath());
    EXPECT_EQ(layout.page.size, QSizeF(210, 297));
    // 210 mm of paper less a margin of 10 mm on each side.
    EXPECT_DOUBLE_EQ(layout.page.printableWidth(), 190);
    // The groups run from the outermost inwards, so index 0 is the region and index 1 the seller.
    // The count is asserted before they are indexed.
    ASSERT_EQ(layout.report.groups.size(), 2u);
    EXPECT_TRUE(layout.report.groups[1].keepTogether);
    EXPECT_TRUE(layout.report.groups[0].preventOrphans);
    const report::BandDef *summary = layout.report.band(report::BandType::Summary);
    ASSERT_TRUE(summary);
    // Found by its position, so moving the summary's elements in the layout file means changing
    // this index.
    const auto &sub = summary->elements[2];
    ASSERT_EQ(sub.type, report::ElementType::SubReport);
    // The child layout is held through a pointer, which is checked before it is followed.
    ASSERT_TRUE(sub.child);
    EXPECT_EQ(sub.child->pipeline, u"Resumo"_s);
    EXPECT_EQ(layout.report.band(report::BandType::PageHeader)->elements[3].fill, QColor(u"silver"_s));

    const report::Layout landscape = report::parseLayout(
        R"({"page":{"paper":"A4","orientation":"landscape"},"report":{"bands":[]}})");
    EXPECT_EQ(landscape.page.size, QSizeF(297, 210));
    // Without margins in the text the default of 6.35 mm applies on each side: 297 - 2 × 6.35 =
    // 284.3.
    EXPECT_NEAR(landscape.page.printableWidth(), 284.3, 1e-9);
}

TEST(LayoutLoader, FaultsNameTheirPlace)
{
    // Each text holds the fault named beside it, and the message is only a fragment of the full
    // one. The misspelt "heigth" has to be the same in both columns.
    struct Case {
        const char *json;
        const char16_t *message;
    } cases[] = {
        {R"({"page":{},"report":{"bands":[{"type":"detail","heigth":3}]}})", u"report.bands[0]: unknown key \"heigth\""},
        {R"({"page":{},"report":{"bands":[{"type":"middle"}]}})", u"\"type\" has the unknown value \"middle\""},
        {R"({"page":{},"report":{"bands":[{"type":"detail","elements":[{"type":"field"}]}]}})",
         u"report.bands[0].elements[0]: \"field\" is missing"},
        {R"({"page":{},"report":{"bands":[{"type":"detail","elements":[{"type":"label","left":"x"}]}]}})",
         u"\"left\" must be a number"},
        {R"({"page":{},"report":{"bands":[{"type":"detail","elements":[{"type":"calc","field":"V","resetGroup":"g"}]}]}})",
         u"resets on the unknown group \"g\""},
        {R"({"page":{"paper":"B7"},"report":{}})", u"unknown paper \"B7\""},
        {R"({"page":{"margins":{"left":150,"right":100}},"report":{}})", u"margins leave no room"},
        {R"({"page":{},"report":{"bands":[{"type":"detail"},{"type":"detail"}]}})", u"a second band of the same type"},
        {R"({"page":{},"report":{"bands":[{"type":"summary","elements":[{"type":"subReport","report":{"bands":[{"type":"pageHeader"}]}}]}]}})",
         u"a sub-report has no page header or footer"},
        {R"({"page":{},"report":{"bands":[{"type":"detail","elements":[{"type":"label","color":"nocolour"}]}]}})",
         u"is not a colour"},
        {R"({"page":{}})", u"\"report\" is missing"},
        {R"({"page":)", u"offset"},
    };
    for (const Case &c : cases) {
        try {
            // The second argument is the name that the message must give after "Layout".
            report::parseLayout(QByteArray(c.json), u"t.json"_s);
            // Reached only when the parser accepted the text. It records a failure without ending
            // the test, so the remaining cases still run.
            ADD_FAILURE() << "accepted: " << c.json;
        } catch (const report::Error &e) {
            EXPECT_TRUE(e.message().startsWith(u"Layout t.json: "_s)) << e.what();
            EXPECT_TRUE(e.message().contains(QString::fromUtf16(c.message))) << e.what();
        }
    }
    // A file that cannot be read is reported with the same exception type as a fault inside it.
    EXPECT_THROW(report::loadLayout(u"/nonexistent/layout.json"_s), report::Error);
}

} // namespace
