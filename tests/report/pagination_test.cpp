// Totals never open a page alone: whatever the number of lines before it, the
// summary of a list (the demo's "Resumo por produto") shares its page with the
// list's last line and, when that line is also the first, with the title.
#include "demoreport.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(ReportPagination, ListTotalsKeepTheLastLineOnTheirPage)
{
    // Enough report lengths to put the end of the report at every height of a page.
    for (int rows = 20; rows <= 140; ++rows) {
        auto data = makeLongDemoData(rows);
        auto rep = makeDemoReport(*data);
        // The totals' band marks itself, to be found on its page.
        rep->setHandler(u"resumoAntes"_s, [](report::Report &r) { r.setVariable(u"media"_s, u"fim do resumo"_s); });
        const std::vector<report::Page> pages = rep->generatePages();
        int lastLinePage = 0, titlePage = 0, totalsPage = 0;
        for (std::size_t p = 0; p < pages.size(); ++p) {
            for (const report::TextRun &text : pages[p].texts) {
                if (text.text == u"Alcatra"_s)   // the one product of the long demo data
                    lastLinePage = int(p) + 1;
                else if (text.text == u"Resumo por produto"_s)
                    titlePage = int(p) + 1;
                else if (text.text == u"fim do resumo"_s)
                    totalsPage = int(p) + 1;
            }
        }
        ASSERT_GT(totalsPage, 0) << rows;
        EXPECT_EQ(lastLinePage, totalsPage) << rows << " lines";
        EXPECT_EQ(titlePage, totalsPage) << rows << " lines";
    }
}
