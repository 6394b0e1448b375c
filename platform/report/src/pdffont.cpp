/*
 * Turns the glyphs recorded for one font into the PDF objects that embed it. Font::write()
 * rebuilds a font file from Qt's tables, has HarfBuzz cut it down to the used glyphs, and writes
 * the file, descriptor, CID font, ToUnicode map and Type0 font, which refer to each other by
 * object number. The record in m_unicode drives the subset, the widths, the map and the name tag
 * alike, so write() has to come after the last use().
 */
#include "pdffont.h"
#include "pdfdocument.h"
#include "pdfsyntax.h"
#include "report/error.h"
#include <QtEndian>
#include <hb-ot.h>
#include <hb-subset.h>
#include <memory>

namespace report::pdf {

using namespace Qt::StringLiterals;

namespace {

template<class T, void (*destroy)(T *)>
struct Deleter {
    void operator()(T *p) const { destroy(p); }
};
using FacePtr = std::unique_ptr<hb_face_t, Deleter<hb_face_t, hb_face_destroy>>;
using BlobPtr = std::unique_ptr<hb_blob_t, Deleter<hb_blob_t, hb_blob_destroy>>;
using InputPtr = std::unique_ptr<hb_subset_input_t, Deleter<hb_subset_input_t, hb_subset_input_destroy>>;

// The tables a PDF viewer reads from an embedded font; layout tables (the
// engine does not shape) stay out.
constexpr const char *kEmbeddedTables[] = {"head", "hhea", "maxp", "OS/2", "hmtx", "loca", "glyf",
                                           "cvt ", "fpgm", "prep", "name", "post", "cmap", "CFF "};

// A missing or short table yields 0 instead of a read past its end.
qint16 s16(const QByteArray &table, int offset)
{
    return table.size() >= offset + 2 ? qFromBigEndian<qint16>(table.constData() + offset) : 0;
}

qint32 s32(const QByteArray &table, int offset)
{
    return table.size() >= offset + 4 ? qFromBigEndian<qint32>(table.constData() + offset) : 0;
}

// The font as Qt loaded it, rebuilt from its tables (Qt does not tell the file).
FacePtr faceOf(const QRawFont &raw)
{
    FacePtr builder(hb_face_builder_create());
    for (const char *tag : kEmbeddedTables) {
        const QByteArray table = raw.fontTable(tag);
        if (table.isEmpty())
            continue;
        // The blob copies the bytes: table is gone at the end of this pass, while the builder
        // needs them until the file is assembled.
        BlobPtr blob(hb_blob_create(table.constData(), unsigned(table.size()), HB_MEMORY_MODE_DUPLICATE, nullptr,
                                    nullptr));
        hb_face_builder_add_table(builder.get(), HB_TAG(tag[0], tag[1], tag[2], tag[3]), blob.get());
    }
    // Referencing the builder's blob is what assembles the added tables into one font file; its
    // only face has index 0.
    BlobPtr file(hb_face_reference_blob(builder.get()));
    return FacePtr(hb_face_create(file.get(), 0));
}

// Keeps only ASCII letters, digits, '-' and '_', so that the result can stand in a PDF name
// without escapes. When nothing is left of the PostScript name, the family and style names are
// used.
std::string postScriptName(hb_face_t *face, const QRawFont &raw)
{
    char name[128];
    unsigned size = sizeof name;
    // size goes in as the buffer's capacity and comes back as the length written, 0 when the font
    // has no such name.
    hb_ot_name_get_utf8(face, HB_OT_NAME_ID_POSTSCRIPT_NAME, HB_LANGUAGE_INVALID, &size, name);
    std::string out;
    for (char c : std::string_view(name, size))
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_')
            out += c;
    if (out.empty())
        for (QChar c : raw.familyName() + raw.styleName())
            if (c.isLetterOrNumber() && c.unicode() < 128)
                out += char(c.unicode());
    return out;
}

} // namespace

Font::Font(const QRawFont &raw, int object) : m_raw(raw), m_object(object)
{
    m_raw.setPixelSize(m_raw.unitsPerEm());   // exact: Qt rounds metrics to 1/64 pixel
}

std::string Font::subsetTag() const
{
    // Six capitals from the glyph set: a different subset gets a different name.
    quint64 hash = 14695981039346656037ull ^ quint64(m_object);
    // The zeros of unused glyphs are hashed too, so the tag depends on the indexes as well as on
    // the characters.
    for (char16_t c : m_unicode)
        hash = (hash ^ c) * 1099511628211ull;
    // Base 26 digits, lowest first: a hash of 28 would give "CBAAAA".
    std::string tag;
    for (int i = 0; i < 6; ++i, hash /= 26)
        tag += char('A' + hash % 26);
    return tag;
}

// Builds the /W array with one bracketed list per stretch of consecutive used glyphs: glyphs 3, 4
// and 7 with widths 500, 600 and 250 give "[3[500 600]7[250]]". Without used glyphs it is "[]".
std::string Font::widths() const
{
    std::string out = "[";
    quint32 previous = 0;
    bool open = false;
    for (quint32 glyph = 0; glyph < m_unicode.size(); ++glyph) {
        if (!m_unicode[glyph])
            continue;
        QPointF advance;
        m_raw.advancesForGlyphIndexes(&glyph, &advance, 1, QRawFont::UseDesignMetrics);
        if (!open || glyph != previous + 1) {
            out += open ? "]" : "";
            appendInt(out, glyph);
            out += '[';
            open = true;
        } else {
            out += ' ';
        }
        // /W counts in thousandths of an em: an advance of 1024 in a font of 2048 units per em
        // becomes 500.
        appendHundredths(out, hundredths(advance.x() * 1000 / m_raw.unitsPerEm()));
        previous = glyph;
    }
    out += open ? "]]" : "]";
    return out;
}

std::string Font::toUnicode() const
{
    std::string out = "/CIDInit/ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                      "/CIDSystemInfo<</Registry(Adobe)/Ordering(UCS)/Supplement 0>>def\n"
                      "/CMapName/Adobe-Identity-UCS def\n/CMapType 2 def\n"
                      "1 begincodespacerange\n<0000><FFFF>\nendcodespacerange\n";
    std::vector<quint32> used;
    for (quint32 glyph = 0; glyph < m_unicode.size(); ++glyph)
        if (m_unicode[glyph])
            used.push_back(glyph);
    // A bfchar block may hold at most 100 entries, so 250 used glyphs go out as blocks of 100, 100
    // and 50.
    for (std::size_t i = 0; i < used.size(); i += 100) {
        const std::size_t n = std::min<std::size_t>(100, used.size() - i);
        appendInt(out, qint64(n));
        out += " beginbfchar\n";
        for (std::size_t j = i; j < i + n; ++j) {
            out += '<';
            appendHex4(out, used[j]);
            out += "><";
            appendHex4(out, m_unicode[used[j]]);
            out += ">\n";
        }
        out += "endbfchar\n";
    }
    out += "endcmap\nCMapName currentdict/CMap defineresource pop\nend\nend\n";
    return out;
}

void Font::write(Document &document) const
{
    const QString fontName = m_raw.familyName() + u' ' + m_raw.styleName();
    const FacePtr face = faceOf(m_raw);
    const bool cff = !m_raw.fontTable("CFF ").isEmpty();

    // Glyph indexes stay as they are (the pages already use them); unused
    // glyphs become empty, hinting goes (viewers do not use it at print sizes).
    InputPtr input(hb_subset_input_create_or_fail());
    if (!input)
        throw std::bad_alloc();
    hb_set_t *glyphs = hb_subset_input_glyph_set(input.get());
    // Glyph 0 is the font's .notdef and stays in whether or not a page used it.
    hb_set_add(glyphs, 0);
    for (quint32 glyph = 0; glyph < m_unicode.size(); ++glyph)
        if (m_unicode[glyph])
            hb_set_add(glyphs, glyph);
    hb_subset_input_set_flags(input.get(), HB_SUBSET_FLAGS_RETAIN_GIDS | HB_SUBSET_FLAGS_NO_HINTING);
    const FacePtr subset(hb_subset_or_fail(face.get(), input.get()));
    if (!subset)
        throw Error(u"The font \"%1\" cannot be embedded in the PDF"_s.arg(fontName));
    const BlobPtr blob(hb_face_reference_blob(subset.get()));
    unsigned length = 0;
    const char *bytes = hb_blob_get_data(blob.get(), &length);
    if (!length)
        throw Error(u"The font \"%1\" cannot be embedded in the PDF"_s.arg(fontName));

    // The descriptor, the CID font and the Type0 font must all carry this same name.
    const std::string baseFont = subsetTag() + '+' + postScriptName(face.get(), m_raw);
    const int descendant = document.reserve();
    const int descriptor = document.reserve();
    const int file = document.reserve();
    const int unicode = document.reserve();

    // /Length1 is the size of the TrueType file before compression; a font with CFF outlines
    // states its subtype instead.
    std::string dict = cff ? "/Subtype/OpenType" : "/Length1 ";
    if (!cff)
        appendInt(dict, length);
    document.writeStream(file, dict, std::string_view(bytes, length));

    const QByteArray head = m_raw.fontTable("head");
    const QByteArray post = m_raw.fontTable("post");
    const double scale = 1000.0 / m_raw.unitsPerEm();   // font units to glyph space
    // The angle is stored as 16.16 fixed point: -786432 reads as -12 degrees.
    const double italicAngle = s32(post, 4) / 65536.0;
    const bool fixedPitch = s32(post, 12) != 0;
    std::string d = "<</Type/FontDescriptor/FontName/" + baseFont + "/Flags ";
    // A fixed-pitch italic font gets 32 + 1 + 64 = 97.
    appendInt(d, 32 | (fixedPitch ? 1 : 0) | (italicAngle != 0 ? 64 : 0));
    d += "/FontBBox[";
    for (int offset : {36, 38, 40, 42})
        appendNumber(d, s16(head, offset) * scale);
    d += "]/ItalicAngle ";
    appendNumber(d, italicAngle);
    d += "/Ascent ";
    appendNumber(d, m_raw.ascent() * scale);
    d += "/Descent ";
    // Qt gives the descent as a positive distance, PDF wants it negative below the baseline.
    appendNumber(d, -m_raw.descent() * scale);
    d += "/CapHeight ";
    appendNumber(d, m_raw.capHeight() * scale);
    d += "/StemV 80";
    d += cff ? "/FontFile3 " : "/FontFile2 ";
    appendInt(d, file);
    d += " 0 R>>";
    document.writeObject(descriptor, d);

    std::string cid = cff ? "<</Type/Font/Subtype/CIDFontType0/BaseFont/" : "<</Type/Font/Subtype/CIDFontType2/BaseFont/";
    cid += baseFont;
    cid += "/CIDSystemInfo<</Registry(Adobe)/Ordering(Identity)/Supplement 0>>/FontDescriptor ";
    appendInt(cid, descriptor);
    cid += " 0 R/W";
    cid += widths();
    // Only a TrueType CID font takes a /CIDToGIDMap; Identity fits because the subset keeps the
    // glyph indexes.
    cid += cff ? ">>" : "/CIDToGIDMap/Identity>>";
    document.writeObject(descendant, cid);

    document.writeStream(unicode, {}, toUnicode());

    // Goes under the number given at construction, the one the pages' font names and the shared
    // resources already use.
    std::string type0 = "<</Type/Font/Subtype/Type0/BaseFont/" + baseFont + "/Encoding/Identity-H/DescendantFonts[";
    appendInt(type0, descendant);
    type0 += " 0 R]/ToUnicode ";
    appendInt(type0, unicode);
    type0 += " 0 R>>";
    document.writeObject(m_object, type0);
}

} // namespace report::pdf
