/*
 * Serialises pages into byte strings and rebuilds them, with fonts, colours and pictures replaced
 * by indexes into tables that the codec keeps. Encoding adds missing table entries, while decoding
 * only looks them up, so a page can be read only while the tables that it was written against
 * still stand. The bytes carry no field names or type marks: Writer and Reader calls must match in
 * order and width. Reader checks lengths, counts and indexes before they are used and throws on a
 * mismatch.
 */
#include "pagecodec.h"
#include "report/error.h"
#include <cstring>

namespace report {

using namespace Qt::StringLiterals;

namespace {

// Coordinates are written as the doubles they are: printing from the
// preview must give the very pages that a fresh run gives.
class Writer {
public:
    explicit Writer(QByteArray &out) : m_out(out) {}

    // Seven bits go into each byte, lowest first, and the high bit says that more follow: 300
    // becomes 0xAC 0x02. The loop runs at least once, so 0 still takes one byte.
    void number(quint64 value)   // LEB128: small counts and indexes take a byte
    {
        do {
            char byte = char(value & 0x7f);
            value >>= 7;
            if (value)
                byte = char(byte | 0x80);
            m_out.append(byte);
        } while (value);
    }
    // Copies the eight bytes in the machine's own order; Reader::real() copies them back the same
    // way.
    void real(double value) { m_out.append(reinterpret_cast<const char *>(&value), sizeof value); }
    void byte(quint8 value) { m_out.append(char(value)); }
    void rect(const QRectF &r)
    {
        real(r.x());
        real(r.y());
        real(r.width());
        real(r.height());
    }
    void text(const QString &text)
    {
        const QByteArray utf8 = text.toUtf8();
        // The length counts UTF-8 bytes, not characters, because the reader has to know how many
        // bytes to take.
        number(quint64(utf8.size()));
        m_out.append(utf8);
    }

private:
    QByteArray &m_out;
};

class Reader {
public:
    explicit Reader(QByteArrayView in) : m_in(in) {}

    quint64 number()
    {
        quint64 value = 0;
        // A 64-bit value needs at most ten groups of seven bits; a tenth byte that still announces
        // another one is an error.
        for (int shift = 0; shift < 64; shift += 7) {
            const quint8 b = byte();
            value |= quint64(b & 0x7f) << shift;
            if (!(b & 0x80))
                return value;
        }
        fail();
    }
    quint32 index(std::size_t tableSize)
    {
        const quint64 i = number();
        if (i >= tableSize)
            fail();
        return quint32(i);
    }
    std::size_t count(std::size_t smallestItem)   // a count the remaining bytes can hold
    {
        const quint64 n = number();
        // Dividing avoids the overflow that multiplying n could cause. With 100 bytes left and 41
        // bytes per line, at most 2 lines are accepted, so a damaged count cannot make the
        // caller's resize() ask for huge amounts of memory.
        if (n > quint64(remaining()) / smallestItem)
            fail();
        return std::size_t(n);
    }
    double real()
    {
        double value;
        std::memcpy(&value, take(sizeof value), sizeof value);
        return value;
    }
    quint8 byte() { return quint8(*take(1)); }
    QRectF rect()
    {
        const double x = real(), y = real(), w = real(), h = real();
        return {x, y, w, h};
    }
    QString text()
    {
        const quint64 size = number();
        // Compared as unsigned before the cast to qsizetype, where a huge value could turn
        // negative.
        if (size > quint64(remaining()))
            fail();
        return QString::fromUtf8(take(qsizetype(size)), qsizetype(size));
    }
    bool atEnd() const { return m_at == m_in.size(); }
    [[noreturn]] static void fail() { throw Error(u"A stored report page is damaged"_s); }

private:
    qsizetype remaining() const { return m_in.size() - m_at; }
    // The reads of this class all end up here, so this one check keeps them inside the input. The
    // pointer refers to the caller's bytes and is not a copy.
    const char *take(qsizetype n)
    {
        if (n > remaining())
            fail();
        const char *at = m_in.data() + m_at;
        m_at += n;
        return at;
    }

    QByteArrayView m_in;
    qsizetype m_at = 0;
};

// The two low bits hold the alignment and the next one marks a page-of-pages text.
enum TextFlags : quint8 { AlignMask = 0x03, PageOfPages = 0x04 };

// The smallest encoding of each item kind, for checking counts.
constexpr std::size_t kRectBytes = 4 * 8 + 1 + 1 + 8 + 1;
// Each size must stay a lower bound, counting one byte per index or length: a value that is too
// large would make count() reject valid pages. A picture takes 32 bytes of box, one of index and
// one of mode, 34 in all.
constexpr std::size_t kImageBytes = 4 * 8 + 1 + 1;
constexpr std::size_t kLineBytes = 4 * 8 + 8 + 1;
// An empty text still has its one-byte length; font, colour and flags add one byte each, giving
// 36.
constexpr std::size_t kTextBytes = 4 * 8 + 1 + 1 + 1 + 1;

// Tries the entry found last, then searches from the start, then appends. Entries are never moved
// or replaced here, since pages already encoded refer to them by position. The size test on last
// also covers an empty table.
template <typename T, typename Same>
quint32 findOrAdd(std::vector<T> &table, quint32 &last, const T &value, Same same)
{
    if (last < table.size() && same(table[last], value))
        return last;
    for (std::size_t i = 0; i < table.size(); ++i)
        if (same(table[i], value))
            return last = quint32(i);
    table.push_back(value);
    return last = quint32(table.size() - 1);
}

} // namespace

quint32 PageCodec::fontIndex(const FontStyle &font)
{
    return findOrAdd(m_fonts, m_lastFont, font, [](const FontStyle &a, const FontStyle &b) { return a == b; });
}

quint32 PageCodec::colorIndex(const QColor &color)
{
    return findOrAdd(m_colors, m_lastColor, color, [](const QColor &a, const QColor &b) { return a == b; });
}

quint32 PageCodec::imageIndex(const QImage &image)
{
    // Copies of one picture share its data and key; equal pixels loaded anew are the same entry too.
    quint32 last = 0;
    return findOrAdd(m_images, last, image, [](const QImage &a, const QImage &b) {
        // The key comparison is cheap and comes first; pixels are compared only when the keys
        // differ.
        return a.cacheKey() == b.cacheKey() || a == b;
    });
}

// Writes the page number and size, then rectangles, pictures, lines and texts, each list preceded
// by its count. decode() must follow any change made to this order.
QByteArray PageCodec::encode(const Page &page)
{
    QByteArray out;
    // Only an estimate to save reallocations; the array grows when long texts need more.
    out.reserve(qsizetype(64 + page.texts.size() * 56 + page.lines.size() * 42 + page.rects.size() * 44));
    Writer w(out);
    w.number(quint64(page.number));
    w.real(page.size.width());
    w.real(page.size.height());

    w.number(page.rects.size());
    for (const RectItem &r : page.rects) {
        w.rect(r.rect);
        w.number(colorIndex(r.fill));
        w.byte(r.outline ? 1 : 0);
        w.real(r.weight);
        w.number(colorIndex(r.color));
    }
    w.number(page.images.size());
    for (const ImageItem &i : page.images) {
        w.rect(i.box);
        w.number(imageIndex(i.image));
        w.byte(quint8(i.mode));
    }
    w.number(page.lines.size());
    for (const LineItem &l : page.lines) {
        w.real(l.line.x1());
        w.real(l.line.y1());
        w.real(l.line.x2());
        w.real(l.line.y2());
        w.real(l.weight);
        w.number(colorIndex(l.color));
    }
    w.number(page.texts.size());
    for (const TextRun &t : page.texts) {
        w.rect(t.box);
        w.text(t.text);
        w.number(fontIndex(t.font));
        w.number(colorIndex(t.color));
        w.byte(quint8(quint8(t.align) | (t.pageOfPages ? PageOfPages : 0)));
    }
    return out;
}

// Leaves the tables untouched and throws through Reader::fail() when a value does not fit.
// Pictures share their pixel data with the table entry, as QImage copies do.
Page PageCodec::decode(QByteArrayView bytes) const
{
    Reader r(bytes);
    Page page;
    page.number = int(r.number());
    // The width needs its own statement: the order in which constructor arguments in parentheses
    // are evaluated is not fixed, so two reads there could swap width and height.
    const double width = r.real();
    page.size = QSizeF(width, r.real());

    page.rects.resize(r.count(kRectBytes));
    for (RectItem &item : page.rects) {
        item.rect = r.rect();
        item.fill = m_colors[r.index(m_colors.size())];
        item.outline = r.byte() != 0;
        item.weight = r.real();
        item.color = m_colors[r.index(m_colors.size())];
    }
    page.images.resize(r.count(kImageBytes));
    for (ImageItem &item : page.images) {
        item.box = r.rect();
        item.image = m_images[r.index(m_images.size())];
        const quint8 mode = r.byte();
        // Checked before the cast, so that no value outside the enumeration reaches drawing code.
        if (mode > quint8(ImageMode::Center))
            Reader::fail();
        item.mode = ImageMode(mode);
    }
    page.lines.resize(r.count(kLineBytes));
    for (LineItem &item : page.lines) {
        const double x1 = r.real(), y1 = r.real(), x2 = r.real(), y2 = r.real();
        item.line = QLineF(x1, y1, x2, y2);
        item.weight = r.real();
        item.color = m_colors[r.index(m_colors.size())];
    }
    page.texts.resize(r.count(kTextBytes));
    for (TextRun &item : page.texts) {
        item.box = r.rect();
        item.text = r.text();
        item.font = m_fonts[r.index(m_fonts.size())];
        item.color = m_colors[r.index(m_colors.size())];
        const quint8 flags = r.byte();
        // Rejects an alignment beyond Right as well as any bit that encode() does not set.
        if ((flags & AlignMask) > quint8(Align::Right) || (flags & ~(AlignMask | PageOfPages)))
            Reader::fail();
        item.align = Align(flags & AlignMask);
        item.pageOfPages = flags & PageOfPages;
    }
    // Leftover bytes mean that the fields were not read as they were written.
    if (!r.atEnd())
        Reader::fail();
    return page;
}

// Pages encoded before this call can no longer be decoded correctly: their indexes point past the
// tables or, once these refill, at other entries. Whoever holds such pages must drop them too.
void PageCodec::clear()
{
    m_fonts.clear();
    m_colors.clear();
    m_images.clear();
    m_lastFont = m_lastColor = 0;
}

} // namespace report
