/*
 * Draws a page's display list with a QPainter: rectangles first, then pictures, then lines, and
 * text on top. Shapes are drawn in millimetres under one scale; a second scale then switches the
 * painter to points for the text. Picture placement and page-count texts are worked out while
 * drawing, so the page itself stays unchanged.
 */
#include "report/page.h"
#include "textmetrics.h"
#include <QGlyphRun>
#include <QPainter>

namespace report {

QString Page::textOf(const TextRun &run, int pageCount) const
{
    if (!run.pageOfPages)
        return run.text;
    // The two place markers in the text take the page number and the page count; a count of 0 or
    // less is shown as "?".
    return run.text.arg(QString::number(number), pageCount > 0 ? QString::number(pageCount) : QStringLiteral("?"));
}

namespace {

// Natural size of a picture in mm (96 dpi when the picture does not say).
QSizeF naturalSize(const QImage &image)
{
    // Without a stated resolution, a picture 96 pixels wide comes out at 25.4 mm.
    const double xDpm = image.dotsPerMeterX() > 0 ? image.dotsPerMeterX() : 96 / 0.0254;
    const double yDpm = image.dotsPerMeterY() > 0 ? image.dotsPerMeterY() : 96 / 0.0254;
    return {image.width() / xDpm * 1000, image.height() / yDpm * 1000};
}

void drawImage(QPainter &p, const ImageItem &item)
{
    if (!item.image.isNull())
        p.drawImage(item.target(), item.image);
}

} // namespace

QRectF ImageItem::target() const
{
    if (mode == ImageMode::Stretch)
        return box;
    // The natural size is kept unless it exceeds the box: 100 x 50 mm in a 50 x 50 mm box shrinks
    // to 50 x 25 mm, centred with 12.5 mm free above and below.
    QSizeF size = naturalSize(image);
    if (size.width() > box.width() || size.height() > box.height())
        size.scale(box.size(), Qt::KeepAspectRatio);
    QRectF target(QPointF(), size);
    target.moveCenter(box.center());
    return target;
}

void PageRenderer::render(QPainter &p, const Page &page, int pageCount, double dotsPerMm)
{
    p.save();
    p.scale(dotsPerMm, dotsPerMm);   // mm from here on
    p.setRenderHint(QPainter::SmoothPixmapTransform);

    for (const RectItem &r : page.rects) {
        if (r.fill.alpha() > 0)
            p.fillRect(r.rect, r.fill);
        if (r.outline) {
            p.setPen(QPen(r.color, r.weight * kMmPerPt, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
            p.setBrush(Qt::NoBrush);
            p.drawRect(r.rect);
        }
    }
    for (const ImageItem &i : page.images)
        drawImage(p, i);
    QPen pen(Qt::black, 0.75 * kMmPerPt, Qt::SolidLine, Qt::FlatCap);
    for (const LineItem &l : page.lines) {
        if (pen.color() != l.color || pen.widthF() != l.weight * kMmPerPt) {
            pen.setColor(l.color);
            pen.setWidthF(l.weight * kMmPerPt);
        }
        p.setPen(pen);
        p.drawLine(l.line);
    }

    // Texts in points, glyph runs laid out by the engine's own metrics.
    p.scale(kMmPerPt, kMmPerPt);
    QList<quint32> glyphs;
    QList<QPointF> positions;
    QGlyphRun run;
    const FontFace *face = nullptr;
    QString completed;
    for (const TextRun &t : page.texts) {
        // The reference needs completed to be declared outside the loop; plain runs are used
        // without a copy.
        const QString &text = t.pageOfPages ? (completed = page.textOf(t, pageCount)) : t.text;
        if (text.isEmpty())
            continue;
        if (!face || !(face->style() == t.font)) {
            face = &FontCache::face(t.font);
            run.setRawFont(face->rawFont());
        }
        const double width = face->layout(text, glyphs, positions);
        if (glyphs.isEmpty())
            continue;
        const QRectF box(t.box.topLeft() / kMmPerPt, t.box.size() / kMmPerPt);
        double x = box.left();
        if (t.align == Align::Right)
            x = box.right() - width;
        else if (t.align == Align::Center)
            x = box.left() + (box.width() - width) / 2;
        // Glyphs are placed from the baseline, which lies one ascent below the top of the box.
        const QPointF origin(x, box.top() + face->ascent());
        const bool clip = width > box.width() + 0.01;
        if (clip) {
            p.save();
            // The clip reaches one descent below the box so that the tails of letters survive. A
            // right-aligned text that is too wide starts left of the box and loses its beginning.
            p.setClipRect(box.adjusted(0, 0, 0, face->descent()), Qt::IntersectClip);
        }
        run.setGlyphIndexes(glyphs);
        run.setPositions(positions);
        // The painter is asked for its colour because the restore after a clipped run also brings
        // back the earlier pen.
        if (p.pen().color() != t.color)
            p.setPen(t.color);
        p.drawGlyphRun(origin, run);
        if (t.font.underline) {
            p.save();
            p.setPen(QPen(t.color, t.font.pointSize / 14.0));
            const double y = origin.y() + face->descent() / 2;
            p.drawLine(QPointF(x, y), QPointF(x + width, y));
            p.restore();
        }
        if (clip)
            p.restore();
    }
    p.restore();
}

} // namespace report
