#pragma once
#include "pdfdocument.h"
#include "report/page.h"
#include <QDateTime>
#include <QHash>
#include <memory>
#include <string>
#include <vector>

class QIODevice;

namespace report {

class FontFace;

namespace pdf {
class Font;
}

// The "PDFFile" device: writes display-list pages straight to a PDF 1.7 file,
// each page as soon as it is added. Text runs are one text operator each, in
// subset-embedded composite fonts; pictures are stored once however many
// pages show them. Memory grows only by a few bytes per page (offsets) and
// with the set of glyphs used.
class PdfWriter {
public:
    struct Info {
        QString title;
        QString creator;
        QDateTime created;
    };
    // Throws pdf::Document::WriteFailed when out does not take a write.
    PdfWriter(QIODevice &out, const Info &info);
    ~PdfWriter();

    void addPage(const Page &page, int pageCount);
    void finish();   // fonts, page tree, cross-reference table

private:
    struct GraphicsState {
        QColor fill = Qt::black, stroke = Qt::black;
        double lineWidth = 1;   // pt
        int capStyle = 0;
        const pdf::Font *font = nullptr;
        double fontSize = 0;
    };
    void drawRect(const RectItem &rect);
    void drawImage(const ImageItem &image);
    void drawLine(const LineItem &line);
    void drawText(const TextRun &run, const QString &text);
    void beginText();
    void endText();
    void save();
    void restore();
    void setFill(const QColor &color);
    void setStroke(const QColor &color);
    void setLineWidth(double width);
    void setCapStyle(int style);
    // positions in pt from the paper's top left corner
    void moveTo(double x, double y);
    void lineTo(double x, double y);
    void rectangle(const QRectF &box);
    pdf::Font &fontFor(const FontFace &face);
    int imageObject(const QImage &image);

    pdf::Document m_document;
    Info m_info;
    int m_catalog, m_pageTree, m_resources, m_infoObject;
    std::vector<int> m_pages;
    std::vector<std::unique_ptr<pdf::Font>> m_fonts;
    QHash<const FontFace *, pdf::Font *> m_fontOfFace;
    QHash<QString, pdf::Font *> m_fontOfFile;
    QHash<QByteArray, int> m_imageOfContent;   // picture digest -> image object
    QHash<qint64, int> m_imageOfKey;           // QImage::cacheKey -> image object
    std::vector<int> m_images;

    // the page being written
    std::string m_content;
    GraphicsState m_state;
    std::vector<GraphicsState> m_saved;
    bool m_inText = false;
    long long m_lineX = 0, m_lineY = 0;   // text line origin, 1/64 pt
    std::string m_glyphs;
};

} // namespace report
