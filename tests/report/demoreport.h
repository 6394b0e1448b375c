#pragma once
#include "report/memorypipeline.h"
#include "report/report.h"
#include <QString>
#include <ostream>
#include <memory>
#include <vector>

// The demonstration report of the tests: regions > sellers > lines, a
// stretching description, totals per seller, per region and overall, a
// summary with a sub-report per product, and "Página X de Y".
struct DemoLine {
    QString region;
    QString seller;
    QString description;
    double quantity;
    double value;
};

struct DemoData {
    std::vector<DemoLine> lines;
    report::MemoryPipeline sales;
    report::MemoryPipeline products;
};

// Seeded rows: three regions, sellers of 1 to 14 lines, one description over three lines with an empty one.
std::unique_ptr<DemoData> makeDemoData(int sellersPerRegion = 6);
// Rows enough for a long report (viewer timing), without the special cases.
std::unique_ptr<DemoData> makeLongDemoData(int rows);

QString demoLayoutPath();

// The report with its pipelines and handlers bound, locale pt_BR.
std::unique_ptr<report::Report> makeDemoReport(DemoData &data);
std::unique_ptr<report::Report> makeDemoReport(DemoData &data, report::Layout layout);

QString brl(double value);   // "#,0.00;-#,0.00" under pt_BR, computed independently of the engine

// Readable QStrings in test failure messages.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}
