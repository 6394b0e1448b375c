/*
 * Translates display-list pages into PDF content streams and ties them together into a document.
 * addPage() fills m_content through the draw methods, which share m_state, a record of the
 * graphics state last set, so that repeated settings are left out, and m_inText, which tells
 * whether a text object is open. Fonts and pictures become objects shared by all pages: pictures
 * are written when first met, fonts only in finish(), once their glyphs are known. finish() has to
 * follow the last addPage(), as it writes the objects whose numbers the pages already refer to.
 */
#include "pdfwriter.h"
#include "pdffont.h"
#include "pdfsyntax.h"
#include "textmetrics.h"
#include <QCryptographicHash>

namespace report {

using namespace pdf;

namespace {
// Page contents are drawn in 1/64 pt from the paper's top left corner, y
// downwards, the grid Qt's own writer uses: coordinates are whole numbers,
// and positions round exactly as in the other devices' output.
constexpr double kUnitsPerPt = 64;
// Rounds down to a whole unit: 10.01 pt is 640.64 and gives 640, -0.01 pt gives -1.
long long units(double pt)
{
    return static_cast<long long>(std::floor(pt * kUnitsPerPt));   // truncated, as Qt does
}
void appendUnits(std::string &out, double pt)
{
    appendInt(out, units(pt));
    out += ' ';
}
} // namespace

PdfWriter::PdfWriter(QIODevice &out, const Info &info) : m_document(out), m_info(info)
{
    // Pages refer to the page tree and the resources long before finish() can write them, so the
    // numbers are taken first.
    m_catalog = m_document.reserve();
    m_pageTree = m_document.reserve();
    m_resources = m_document.reserve();
    m_infoObject = m_document.reserve();
    m_content.reserve(256 * 1024);
}

// Defined here, where pdf::Font is a complete type; the header only declares it, and m_fonts has
// to delete its fonts.
PdfWriter::~PdfWriter() = default;

// --- graphics state ----------------------------------------------------------

void PdfWriter::save()
{
    // q and Q are not allowed between BT and ET, so an open text object is closed first.
    endText();
    m_content += "q\n";
    m_saved.push_back(m_state);
}

// Needs a matching save(), since m_saved must not be empty. The record goes back together with the
// viewer's state; otherwise later setters would skip settings that Q has just undone.
void PdfWriter::restore()
{
    endText();
    m_content += "Q\n";
    m_state = m_saved.back();
    m_saved.pop_back();
}

void PdfWriter::setFill(const QColor &color)
{
    if (m_state.fill == color)
        return;
    appendColor(m_content, color);
    m_content += "rg\n";
    m_state.fill = color;
}

void PdfWriter::setStroke(const QColor &color)
{
    if (m_state.stroke == color)
        return;
    appendColor(m_content, color);
    m_content += "RG\n";
    m_state.stroke = color;
}

void PdfWriter::setLineWidth(double width)
{
    if (m_state.lineWidth == width)
        return;
    // Line widths are scaled by the page matrix like coordinates: 0.5 pt is written as "32 w".
    appendNumber(m_content, width * kUnitsPerPt);
    m_content += "w\n";
    m_state.lineWidth = width;
}

void PdfWriter::setCapStyle(int style)
{
    if (m_state.capStyle == style)
        return;
    appendInt(m_content, style);
    m_content += " J\n";
    m_state.capStyle = style;
}

void PdfWriter::moveTo(double x, double y)
{
    appendUnits(m_content, x);
    appendUnits(m_content, y);
    m_content += "m ";
}

void PdfWriter::lineTo(double x, double y)
{
    appendUnits(m_content, x);
    appendUnits(m_content, y);
    m_content += "l\n";
}

// Rounds the edges, not the size, so that boxes sharing an edge in pt share it on the grid. From
// 10.01 to 20.02 pt the edges are 640 and 1281 and the width 641, although 10.01 pt alone would
// round to 640.
void PdfWriter::rectangle(const QRectF &box)
{
    const long long left = units(box.left()), top = units(box.top());
    for (long long v : {left, top, units(box.right()) - left, units(box.bottom()) - top}) {
        appendInt(m_content, v);
        m_content += ' ';
    }
    m_content += "re\n";
}

// Does nothing while a text object is open, so successive runs can share one.
void PdfWriter::beginText()
{
    if (m_inText)
        return;
    m_content += "BT 1 0 0 -1 0 0 Tm\n";   // glyphs upright in the y-down page space
    m_inText = true;
    // BT and Tm put the line origin back to zero, and the next Td is reckoned from there.
    m_lineX = m_lineY = 0;
}

void PdfWriter::endText()
{
    if (!m_inText)
        return;
    m_content += "ET\n";
    m_inText = false;
}

// --- items -------------------------------------------------------------------

namespace {
QRectF points(const QRectF &mm)
{
    return {mm.topLeft() / kMmPerPt, mm.size() / kMmPerPt};
}
} // namespace

// Writes path operators, which may not stand inside a text object; addPage() draws the texts last
// for that reason too. The outline follows the fill so that the fill does not cover its inner
// half.
void PdfWriter::drawRect(const RectItem &r)
{
    const QRectF box = points(r.rect);
    if (r.fill.alpha() > 0) {
        setFill(r.fill);
        rectangle(box);
        m_content += "f\n";
    }
    if (r.outline) {
        setStroke(r.color);
        setLineWidth(r.weight);
        rectangle(box);
        m_content += "S\n";
    }
}

void PdfWriter::drawImage(const ImageItem &item)
{
    if (item.image.isNull())
        return;
    const int object = imageObject(item.image);
    const QRectF box = points(item.target());
    // the picture's unit square, its first row at the top
    m_content += "q ";
    // The matrix is [width 0 0 -height left bottom]: the square's upper edge, y = 1, lands at
    // bottom - height, the top of the box in y-down space. Only the matrix changes between q and
    // Q, so m_state needs no save().
    appendUnits(m_content, box.width());
    m_content += "0 0 ";
    appendUnits(m_content, -box.height());
    appendUnits(m_content, box.left());
    appendUnits(m_content, box.bottom());
    m_content += "cm/Im";
    appendInt(m_content, object);
    m_content += " Do Q\n";
}

void PdfWriter::drawLine(const LineItem &l)
{
    setStroke(l.color);
    setLineWidth(l.weight);
    setCapStyle(0);   // flat ends
    moveTo(l.line.x1() / kMmPerPt, l.line.y1() / kMmPerPt);
    lineTo(l.line.x2() / kMmPerPt, l.line.y2() / kMmPerPt);
    m_content += "S\n";
}

void PdfWriter::drawText(const TextRun &run, const QString &text)
{
    const FontFace &face = FontCache::face(run.font);
    Font &font = fontFor(face);
    m_glyphs.clear();
    // One pass collects the glyph codes for Tj, records them for the font's subset and yields the
    // run's width, which alignment, clipping and underline use.
    const double width = face.forEachGlyph(text, [&](quint32 glyph, char16_t character, float) {
        appendHex4(m_glyphs, glyph);
        font.use(glyph, character);
    });
    if (m_glyphs.empty())
        return;

    const QRectF box = points(run.box);
    // Text wider than its box sticks out on the side away from the alignment: centred text 120 pt
    // wide in a box of 100 starts 10 pt left of it.
    double x = box.left();
    if (run.align == Align::Right)
        x = box.right() - width;
    else if (run.align == Align::Center)
        x = box.left() + (box.width() - width) / 2;
    const double baseline = box.top() + face.ascent();
    const bool clip = width > box.width() + 0.01;   // as the other devices clip
    if (clip) {
        save();
        // The clip reaches one descent below the box, leaving room for descenders. W n sets the
        // path as clip without painting it; the save() before it lets restore() lift the clip
        // again.
        rectangle(box.adjusted(0, 0, 0, face.descent()));
        m_content += "W n\n";
    }

    beginText();
    setFill(run.color);
    // The font outlives ET, so a new text object needs no new Tf. After a restore() the record
    // holds the earlier font, and it is selected again if it differs.
    if (m_state.font != &font || m_state.fontSize != run.font.pointSize) {
        m_content += "/F";
        appendInt(m_content, font.object());
        m_content += ' ';
        // The size is in page units as well: 10 pt is written as 640.
        appendNumber(m_content, run.font.pointSize * kUnitsPerPt);
        m_content += "Tf\n";
        m_state.font = &font;
        m_state.fontSize = run.font.pointSize;
    }
    // Td moves relative to the previous line start (y up in text space);
    // rounding the absolute positions first keeps long pages free of
    // accumulated error.
    const long long lineX = units(x), lineY = units(baseline);
    // From a line at (640, 1000) to one at (640, 1768) this writes "0 -768 Td".
    appendInt(m_content, lineX - m_lineX);
    m_content += ' ';
    appendInt(m_content, m_lineY - lineY);
    m_content += " Td<";
    m_content += m_glyphs;
    m_content += ">Tj\n";
    m_lineX = lineX;
    m_lineY = lineY;

    if (run.font.underline) {
        // save() also ends the text object, which the path operators below require; the next run
        // opens a new one. restore() brings back the stroke settings from before the underline.
        save();
        setStroke(run.color);
        setLineWidth(run.font.pointSize / 14.0);
        setCapStyle(2);   // square ends, as Qt's default pen
        const double underline = baseline + face.descent() / 2;
        moveTo(x, underline);
        lineTo(x + width, underline);
        m_content += "S\n";
        restore();
    }
    if (clip)
        restore();
}

// --- resources ---------------------------------------------------------------

Font &PdfWriter::fontFor(const FontFace &face)
{
    // The key is the face's address, so a face has to stay in place as long as this writer is in
    // use.
    if (Font *font = m_fontOfFace.value(&face))
        return *font;
    // sizes and underline share the font file
    const QRawFont &raw = face.rawFont();
    // The separator keeps the two names apart: without it, different splits of the same letters
    // would give the same key.
    const QString file = raw.familyName() + u'\x1f' + raw.styleName();
    Font *font = m_fontOfFile.value(file);
    if (!font) {
        // Each font is allocated on its own, so the pointers kept in the maps and in m_state stay
        // valid when m_fonts grows.
        m_fonts.push_back(std::make_unique<Font>(raw, m_document.reserve()));
        font = m_fonts.back().get();
        m_fontOfFile.insert(file, font);
    }
    m_fontOfFace.insert(&face, font);
    return *font;
}

int PdfWriter::imageObject(const QImage &image)
{
    // The cheap test by cache key comes first; only an unknown key costs a digest of the pixels. A
    // lookup that finds nothing yields 0.
    if (const int known = m_imageOfKey.value(image.cacheKey()))
        return known;
    // The same picture loaded again (a logo set on every page) is another
    // QImage: pictures are told apart by their content.
    QCryptographicHash digest(QCryptographicHash::Sha256);
    // Size and format are part of the digest, because equal bytes can be pictures of different
    // shape, such as 2 x 8 and 4 x 4 gray pixels.
    const int header[] = {image.width(), image.height(), int(image.format())};
    digest.addData(QByteArrayView(reinterpret_cast<const char *>(header), sizeof header));
    digest.addData(QByteArrayView(reinterpret_cast<const char *>(image.constBits()), image.sizeInBytes()));
    const QByteArray key = digest.result();
    if (const int known = m_imageOfContent.value(key)) {
        m_imageOfKey.insert(image.cacheKey(), known);
        return known;
    }

    const bool gray = image.allGray();
    const QImage pixels = image.convertToFormat(gray ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    const int channels = gray ? 1 : 3;
    std::string data;
    data.reserve(std::size_t(pixels.width()) * pixels.height() * channels);
    // Copied row by row because QImage pads its rows to four bytes: five RGB pixels take 15 bytes
    // in a row of 16, and PDF expects only the 15.
    for (int row = 0; row < pixels.height(); ++row)
        data.append(reinterpret_cast<const char *>(pixels.constScanLine(row)), std::size_t(pixels.width()) * channels);

    auto imageDictionary = [&](const char *colorSpace) {
        std::string d = "/Type/XObject/Subtype/Image/Width ";
        appendInt(d, pixels.width());
        d += "/Height ";
        appendInt(d, pixels.height());
        d += "/BitsPerComponent 8/ColorSpace/";
        d += colorSpace;
        return d;
    };
    std::string dictionary = imageDictionary(gray ? "DeviceGray" : "DeviceRGB");
    if (image.hasAlphaChannel()) {
        const QImage alpha = image.convertToFormat(QImage::Format_Alpha8);
        std::string mask;
        bool opaque = true;
        for (int row = 0; row < alpha.height(); ++row) {
            const char *line = reinterpret_cast<const char *>(alpha.constScanLine(row));
            mask.append(line, std::size_t(alpha.width()));
            // The test stops at the first pixel that is not opaque, while the mask is still
            // collected to the end. A fully opaque alpha channel gets no mask object.
            for (int i = 0; i < alpha.width() && opaque; ++i)
                opaque = uchar(line[i]) == 255;
        }
        if (!opaque) {
            const int maskObject = m_document.reserve();
            m_document.writeStream(maskObject, imageDictionary("DeviceGray"), mask);
            dictionary += "/SMask ";
            appendInt(dictionary, maskObject);
            dictionary += " 0 R";
        }
    }
    const int object = m_document.reserve();
    m_document.writeStream(object, dictionary, data);
    // Only the picture is listed for the resources; its mask is reached through /SMask.
    m_images.push_back(object);
    m_imageOfContent.insert(key, object);
    m_imageOfKey.insert(image.cacheKey(), object);
    return object;
}

// --- pages and document -------------------------------------------------------

void PdfWriter::addPage(const Page &page, int pageCount)
{
    const QSizeF size = page.size / kMmPerPt;
    std::string mediaBox;
    appendNumber(mediaBox, size.width());
    appendNumber(mediaBox, size.height());
    m_content.clear();
    // Scales 1/64 pt to pt and turns y downwards from the paper's top edge. The height is cut out
    // of mediaBox: "595.28 841.89 " leaves "841.89 ".
    m_content += "0.015625 0 0 -0.015625 0 ";
    m_content += mediaBox.substr(mediaBox.find(' ') + 1);
    m_content += "cm\n";
    // Each page is a content stream of its own and inherits no graphics state from the page
    // before, so the record starts over.
    m_state = GraphicsState();
    m_saved.clear();
    m_inText = false;

    // Later items cover earlier ones: rectangles lie at the bottom, then pictures, lines and
    // texts.
    for (const RectItem &r : page.rects)
        drawRect(r);
    for (const ImageItem &i : page.images)
        drawImage(i);
    for (const LineItem &l : page.lines)
        drawLine(l);
    // Holds the finished "page of pages" text while it is drawn; as both branches name an existing
    // string, t.text is not copied.
    QString completed;
    for (const TextRun &t : page.texts)
        drawText(t, t.pageOfPages ? (completed = page.textOf(t, pageCount)) : t.text);
    endText();

    const int contents = m_document.reserve();
    m_document.writeStream(contents, {}, m_content);
    const int object = m_document.reserve();
    std::string dictionary = "<</Type/Page/Parent ";
    appendInt(dictionary, m_pageTree);
    dictionary += " 0 R/MediaBox[0 0 ";
    dictionary += mediaBox;
    dictionary += "]/Resources ";
    appendInt(dictionary, m_resources);
    dictionary += " 0 R/Contents ";
    appendInt(dictionary, contents);
    dictionary += " 0 R>>";
    m_document.writeObject(object, dictionary);
    m_pages.push_back(object);
}

namespace {
// An offset of 19800 seconds is 330 minutes and ends the date with +05'30'; for -210 minutes it is
// -03'30', the sign being written once for both parts.
std::string pdfDate(const QDateTime &time)
{
    const int offset = time.offsetFromUtc() / 60;   // minutes
    std::string out = "(D:" + time.toString(QStringLiteral("yyyyMMddHHmmss")).toStdString();
    if (offset == 0) {
        out += 'Z';
    } else {
        char zone[16];
        std::snprintf(zone, sizeof zone, "%c%02d'%02d'", offset < 0 ? '-' : '+', std::abs(offset) / 60,
                      std::abs(offset) % 60);
        out += zone;
    }
    return out + ')';
}
} // namespace

void PdfWriter::finish()
{
    // Writing a font reserves and writes further objects, so this has to happen before the
    // cross-reference table.
    for (const auto &font : m_fonts)
        font->write(m_document);

    // One resource dictionary serves all pages. The names repeat the object numbers, as in "/F12
    // 12 0 R", which is how the content streams could use them before this was written.
    std::string resources = "<</Font<<";
    for (const auto &font : m_fonts) {
        resources += "/F";
        appendInt(resources, font->object());
        resources += ' ';
        appendInt(resources, font->object());
        resources += " 0 R";
    }
    resources += ">>/XObject<<";
    for (int image : m_images) {
        resources += "/Im";
        appendInt(resources, image);
        resources += ' ';
        appendInt(resources, image);
        resources += " 0 R";
    }
    resources += ">>>>";
    m_document.writeObject(m_resources, resources);

    std::string tree = "<</Type/Pages/Count ";
    appendInt(tree, qint64(m_pages.size()));
    tree += "/Kids[";
    // The order of /Kids is the page order of the document, here the order of the addPage() calls.
    for (int page : m_pages) {
        appendInt(tree, page);
        tree += " 0 R ";
    }
    tree += "]>>";
    m_document.writeObject(m_pageTree, tree);

    std::string info = "<</Title";
    appendTextString(info, m_info.title);
    info += "/Creator";
    appendTextString(info, m_info.creator);
    info += "/Producer";
    appendTextString(info, m_info.creator);
    info += "/CreationDate" + pdfDate(m_info.created) + ">>";
    m_document.writeObject(m_infoObject, info);

    std::string catalog = "<</Type/Catalog/Pages ";
    appendInt(catalog, m_pageTree);
    catalog += " 0 R>>";
    m_document.writeObject(m_catalog, catalog);
    // Comes last: by now the four numbers reserved in the constructor have their objects, and the
    // table can list every offset.
    m_document.finish(m_catalog, m_infoObject);
}

} // namespace report
