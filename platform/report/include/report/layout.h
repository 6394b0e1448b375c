#pragma once
#include <QColor>
#include <QSizeF>
#include <QString>
#include <memory>
#include <vector>

// A report layout as loaded from its layout file (see platform/report/LAYOUT.md).
// Lengths are millimetres unless a name says otherwise; positions are from the
// top left corner of the band, horizontal ones from the left margin.
namespace report {

struct FontStyle {
    QString family = QStringLiteral("Arial");
    double pointSize = 8;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    friend bool operator==(const FontStyle &, const FontStyle &) = default;
};

enum class Align { Left, Center, Right };

enum class ElementType { Label, Field, Calc, Variable, System, Line, Shape, Image, SubReport };

enum class CalcFunction { Sum, Count, Min, Max, Average };

enum class SystemValue { PrintDate, PrintTime, PrintDateTime, PageNumber, PageCount, PageOfPages };

enum class LineOrientation { Horizontal, Vertical };

enum class ImageMode { Stretch, Center };   // stretched to the box / natural size centred in it

struct ReportDef;

struct ElementDef {
    ElementType type = ElementType::Label;
    QString name;                 // optional; handlers find elements by it
    double left = 0, top = 0, width = 0, height = 0;
    bool visible = true;

    // texts: label, field, calc, variable, system
    QString text;                 // label caption, initial text of a variable
    FontStyle font;
    QColor color = Qt::black;
    Align align = Align::Left;
    bool autoSize = false;        // width follows the text
    bool wordWrap = false;        // multi-line, stretches the band downwards
    QString format;               // display format mask ("#,0.00;-#,0.00") or date pattern
    bool suppressRepeated = false;
    bool blankWhenZero = false;

    // field / calc
    QString pipeline;             // empty: the pipeline of the (sub)report
    QString field;
    CalcFunction function = CalcFunction::Sum;
    QString resetGroup;           // calc: group whose break resets it; empty: the whole (sub)report

    SystemValue system = SystemValue::PageNumber;

    // line
    LineOrientation orientation = LineOrientation::Horizontal;
    double weight = 0.75;         // pt
    bool fullHeight = false;      // vertical line following the band's printed height

    // shape
    QColor fill = Qt::transparent;
    bool outline = true;

    // image
    ImageMode imageMode = ImageMode::Stretch;

    // sub-report
    std::shared_ptr<ReportDef> child;
};

enum class BandType { Title, PageHeader, GroupHeader, Detail, GroupFooter, PageFooter, Summary };

struct BandDef {
    BandType type = BandType::Detail;
    QString name;
    double height = 0;
    bool visible = true;
    QString beforePrint;          // handler name, run each time before the band prints
    std::vector<ElementDef> elements;
};

struct GroupDef {
    QString name;
    QString breakOn;              // field whose change starts a new group
    bool keepTogether = false;    // a group that fits on a page starts on a new page rather than split
    bool preventOrphans = false;  // the header never stays alone at the bottom of a page
    BandDef header;
    BandDef footer;
};

struct PageSetup {
    QString paper = QStringLiteral("A4");
    bool landscape = false;
    QSizeF size {210, 297};       // paper as oriented
    double marginLeft = 6.35, marginTop = 6.35, marginRight = 6.35, marginBottom = 6.35;
    double printableWidth() const { return size.width() - marginLeft - marginRight; }
};

// A report or a sub-report. Sub-reports print their title, groups, detail and
// summary in the flow of their parent; page header/footer belong to the main report.
struct ReportDef {
    QString name;
    QString pipeline;
    std::vector<BandDef> bands;   // every band but the group headers/footers, in printing order
    std::vector<GroupDef> groups; // outermost first
    const BandDef *band(BandType type) const;
};

struct Layout {
    PageSetup page;
    QString documentName = QStringLiteral("Report");
    bool allowPrintToFile = false;
    QString defaultFileName;      // suggested output file for printing to a file
    QString pageOfPagesFormat = QStringLiteral("Página %1 de %2");
    ReportDef report;
};

} // namespace report
