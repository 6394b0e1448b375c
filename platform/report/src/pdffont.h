#pragma once
#include <QRawFont>
#include <string>
#include <vector>

namespace report::pdf {

class Document;

// One font file as a composite PDF font: Identity-H, so the codes in the
// content streams are the font's own glyph indexes. Pages record the glyphs
// they use; at the end of the document the font is embedded once, as a
// subset of those glyphs, with their widths and a ToUnicode map so that the
// text can be searched and extracted.
class Font {
public:
    Font(const QRawFont &raw, int object);

    int object() const { return m_object; }
    void use(quint32 glyph, char16_t character)
    {
        if (glyph >= m_unicode.size())
            m_unicode.resize(glyph + 1, 0);
        if (!m_unicode[glyph])
            m_unicode[glyph] = character;
    }
    void write(Document &document) const;   // throws report::Error when the font cannot be embedded

private:
    std::string widths() const;
    std::string toUnicode() const;
    std::string subsetTag() const;

    QRawFont m_raw;                    // pixel size = units per em
    int m_object;
    std::vector<char16_t> m_unicode;   // by glyph index; 0: not used
};

} // namespace report::pdf
