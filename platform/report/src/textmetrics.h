#pragma once
#include "report/layout.h"
#include <QGlyphRun>
#include <QHash>
#include <QRawFont>
#include <QStringList>
#include <array>
#include <memory>
#include <vector>

namespace report {

// Device-independent text measurement and glyph layout. Glyphs come from the
// font file at design metrics without hinting or kerning, so the widths the
// engine measures are the widths every device draws, whatever its resolution.
class FontFace {
public:
    explicit FontFace(const FontStyle &style);

    const FontStyle &style() const { return m_style; }
    const QRawFont &rawFont() const { return m_raw; }   // pixel size = point size
    double ascent() const { return m_ascent; }          // pt
    double descent() const { return m_descent; }        // pt
    double lineHeight() const { return m_ascent + m_descent + m_leading; }   // pt

    double width(QStringView text) const;                // pt
    // Glyph indexes and pen positions (pt, from the run's origin); returns the width.
    double layout(QStringView text, QList<quint32> &glyphs, QList<QPointF> &positions) const;
    // Calls visit(glyphIndex, character, advance in pt) for every character
    // that is drawn, in order; returns the width (pt).
    template<class Visit>
    double forEachGlyph(QStringView text, Visit visit) const
    {
        double x = 0;
        for (QChar c : text) {
            if (c.isSurrogate() || c.category() == QChar::Other_Control)
                continue;
            const Glyph &g = glyph(c.unicode());
            visit(g.index, c.unicode(), g.advance);
            x += g.advance;
        }
        return x;
    }

private:
    struct Glyph {
        quint32 index = 0;
        float advance = 0;
    };
    const Glyph &glyph(char16_t c) const;

    FontStyle m_style;
    QRawFont m_raw;
    QRawFont m_units;   // pixel size = units per em
    double m_unitScale = 1;   // pt per font unit
    double m_ascent = 0, m_descent = 0, m_leading = 0;
    mutable std::array<Glyph, 256> m_latin {};
    mutable std::array<bool, 256> m_latinKnown {};
    mutable QHash<char16_t, Glyph> m_other;
};

// The faces of the fonts in use, created on first need (needs a QGuiApplication).
class FontCache {
public:
    static const FontFace &face(const FontStyle &style);
};

constexpr double kMmPerPt = 25.4 / 72.0;

// Lines of a word-wrapped text in a box width (mm): explicit line breaks and
// empty lines kept, breaks at spaces, a word longer than the width broken anywhere.
QStringList wrapText(const QString &text, const FontFace &face, double widthMm);

} // namespace report
