/*
 * Measures text in points from the font's design metrics and wraps it to a width given in
 * millimetres. FontCache hands out one FontFace per style, and each face remembers the glyphs it
 * has looked up. width() and layout() both add up those glyph advances, and wrapText chooses its
 * line breaks from width(). The caches are filled inside const and static calls without a lock, so
 * use from several threads needs one outside.
 */
#include "textmetrics.h"
#include <QFont>
#include <QRegularExpression>

namespace report {

FontFace::FontFace(const FontStyle &style) : m_style(style)
{
    QFont font(style.family);
    font.setPointSizeF(style.pointSize);
    font.setBold(style.bold);
    font.setItalic(style.italic);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(false);
    m_raw = QRawFont::fromFont(font);
    // One pixel stands for one point from here on, so the ascent, descent and leading read below
    // are in points.
    m_raw.setPixelSize(style.pointSize);
    // Advances come from a copy at the font's own units: Qt gives advances in
    // 1/64 pixel, which at print sizes is up to 0.2 % narrower than the font.
    m_units = m_raw;
    m_units.setPixelSize(m_raw.unitsPerEm());
    // With 2048 units per em and 10 pt, a glyph 1024 units wide gets 1024 * 10 / 2048 = 5 pt.
    m_unitScale = style.pointSize / m_raw.unitsPerEm();
    m_ascent = m_raw.ascent();
    m_descent = m_raw.descent();
    m_leading = m_raw.leading();
}

// The reference is good until the next lookup, as an insert into m_other can move its entries. A
// failed lookup is cached too, as index 0 with no advance.
const FontFace::Glyph &FontFace::glyph(char16_t c) const
{
    auto compute = [this](char16_t ch) {
        Glyph g;
        const QChar qc(ch);
        quint32 index = 0;
        int count = 1;
        if (m_raw.glyphIndexesForChars(&qc, 1, &index, &count) && count == 1) {
            g.index = index;
            QPointF advance;
            m_units.advancesForGlyphIndexes(&index, &advance, 1, QRawFont::UseDesignMetrics);
            g.advance = float(advance.x() * m_unitScale);
        }
        return g;
    };
    if (c < 256) {
        // A separate flag is needed because a zero index and advance can be a real result.
        if (!m_latinKnown[c]) {
            m_latin[c] = compute(c);
            m_latinKnown[c] = true;
        }
        return m_latin[c];
    }
    auto it = m_other.find(c);
    if (it == m_other.end())
        it = m_other.insert(c, compute(c));
    return *it;
}

double FontFace::width(QStringView text) const
{
    double w = 0;
    // With no kerning, a text is as wide as the sum of its parts, which lets wrapText add up words
    // and spaces measured apart.
    for (QChar c : text)
        w += glyph(c.unicode()).advance;
    return w;
}

double FontFace::layout(QStringView text, QList<quint32> &glyphs, QList<QPointF> &positions) const
{
    glyphs.resize(text.size());
    positions.resize(text.size());
    qsizetype n = 0;
    double x = 0;
    forEachGlyph(text, [&](quint32 index, char16_t, float advance) {
        glyphs[n] = index;
        positions[n] = QPointF(x, 0);
        x += advance;
        ++n;
    });
    // The lists were sized for one glyph per character, but forEachGlyph skips control characters
    // and surrogates: "A", tab, "B" leaves 2 of 3 entries.
    glyphs.resize(n);
    positions.resize(n);
    return x;
}

const FontFace &FontCache::face(const FontStyle &style)
{
    // The faces sit behind pointers and are not removed, so a returned reference stays good when
    // the vector grows.
    static std::vector<std::unique_ptr<FontFace>> faces;
    static const FontFace *last = nullptr;
    if (last && last->style() == style)
        return *last;
    for (const auto &f : faces)
        if (f->style() == style)
            return *(last = f.get());
    faces.push_back(std::make_unique<FontFace>(style));
    return *(last = faces.back().get());
}

QStringList wrapText(const QString &text, const FontFace &face, double widthMm)
{
    const double limit = widthMm / kMmPerPt;
    QStringList lines;
    QString normalized = text;
    // Pairs go first; otherwise "\r\n" would become two breaks and add an empty line.
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    for (const QString &paragraph : normalized.split(u'\n')) {
        QString line;
        double lineWidth = 0;
        const double space = face.width(u" ");
        for (const QString &word : paragraph.split(u' ')) {
            const double w = face.width(word);
            // With a limit of 72 pt, words of 30 and spaces of 3, two words take 63; a third would
            // make 96 and starts a new line.
            if (!line.isEmpty() && lineWidth + space + w > limit) {
                lines << line;
                line.clear();
                lineWidth = 0;
            }
            if (line.isEmpty() && w > limit) {
                // a word wider than the box: break it where it overflows
                QString part;
                double partWidth = 0;
                for (QChar c : word) {
                    const double cw = face.width(QStringView(&c, 1));
                    // The test for an empty part lets a character wider than the box stand on a
                    // line of its own instead of adding an empty line before it.
                    if (!part.isEmpty() && partWidth + cw > limit) {
                        lines << part;
                        part.clear();
                        partWidth = 0;
                    }
                    part += c;
                    partWidth += cw;
                }
                // The tail stays open for the words that follow: 20 letters of 10 pt in 72 pt give
                // lines of 7 and 7, and the last 6 go on as the current line.
                line = part;
                lineWidth = partWidth;
                continue;
            }
            if (!line.isEmpty() || lineWidth > 0) {
                line += u' ';
                lineWidth += space;
            }
            line += word;
            lineWidth += w;
        }
        lines << line;
    }
    return lines;
}

} // namespace report
