#pragma once
#include "report/layout.h"
#include <QImage>
#include <QLineF>
#include <QRectF>
#include <QString>
#include <vector>

class QPainter;

namespace report {

// One printed page as a device-independent display list. Positions are
// millimetres from the paper's top left corner. Every device (viewer,
// printer, PDF) draws the same list with PageRenderer.
struct TextRun {
    QRectF box;                   // the text's line box; the text sits at its top
    QString text;
    FontStyle font;
    QColor color = Qt::black;
    Align align = Align::Left;
    bool pageOfPages = false;     // text is a pattern "%1 ... %2" completed with the page count
};

struct LineItem {
    QLineF line;
    double weight = 0.75;         // pt
    QColor color = Qt::black;
};

struct RectItem {
    QRectF rect;
    QColor fill = Qt::transparent;
    bool outline = false;
    double weight = 0.75;         // pt
    QColor color = Qt::black;
};

struct ImageItem {
    QRectF box;
    QImage image;
    ImageMode mode = ImageMode::Stretch;

    QRectF target() const;        // where the picture is drawn (mm)
};

struct Page {
    int number = 0;               // 1-based
    QSizeF size;                  // mm
    std::vector<RectItem> rects;  // drawn first, then images, lines, texts
    std::vector<ImageItem> images;
    std::vector<LineItem> lines;
    std::vector<TextRun> texts;

    // The text of a run as printed on a report of pageCount pages.
    QString textOf(const TextRun &run, int pageCount) const;
};

// Draws a page. The painter's coordinates must be device pixels of a page
// whose top left is the paper's corner; dotsPerMm gives the scale.
class PageRenderer {
public:
    static void render(QPainter &painter, const Page &page, int pageCount, double dotsPerMm);
};

} // namespace report
