/*
 * Writes a PDF front to back without seeking in the device: the header on construction, objects as
 * they come, and the cross-reference table at the end. Callers reserve a number, write the object
 * under it and call finish() last. The table depends on m_offset counting each byte written, so
 * all output must pass through write().
 */
#include "pdfdocument.h"
#include "pdfsyntax.h"
#include <QIODevice>
#include <libdeflate.h>

namespace report::pdf {

namespace {
// Report pages through libdeflate at level 1: about twice zlib's speed at its
// level 1, with smaller output; level 6 makes streams a quarter smaller for
// four times the time (bench/report/deflate_bench.cpp).
constexpr int kDeflateLevel = 1;
} // namespace

// Entry 0 stands for the free object that heads a PDF cross-reference table, so reserve() hands
// out numbers from 1.
Document::Document(QIODevice &out) : m_out(out), m_offsets(1, 0)
{
    m_deflate = libdeflate_alloc_compressor(kDeflateLevel);
    if (!m_deflate)
        throw std::bad_alloc();
    // The four bytes above 127 mark the file as binary for programs that transfer it.
    write("%PDF-1.7\n%\xE2\xE3\xCF\xD3\n");
}

Document::~Document()
{
    libdeflate_free_compressor(m_deflate);
}

// A number is available before its object is written, so objects can refer to later ones.
int Document::reserve()
{
    m_offsets.push_back(0);
    return int(m_offsets.size() - 1);
}

void Document::write(std::string_view bytes)
{
    if (m_out.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()))
        throw WriteFailed();
    m_offset += bytes.size();
}

// Only fills m_buffer; the offset is right because the caller writes the buffer next, with nothing
// in between.
void Document::beginObject(int number)
{
    m_offsets[number] = m_offset;
    m_buffer.clear();
    appendInt(m_buffer, number);
    m_buffer += " 0 obj\n";
}

void Document::writeObject(int number, std::string_view body)
{
    beginObject(number);
    m_buffer += body;
    m_buffer += "\nendobj\n";
    write(m_buffer);
}

void Document::writeStream(int number, std::string_view dictionary, std::string_view data, bool compress)
{
    if (compress) {
        m_compressed.resize(libdeflate_zlib_compress_bound(m_deflate, data.size()));
        const size_t size = libdeflate_zlib_compress(m_deflate, data.data(), data.size(), m_compressed.data(),
                                                     m_compressed.size());
        data = std::string_view(m_compressed.data(), size);
    }
    beginObject(number);
    m_buffer += "<<";
    m_buffer += dictionary;
    if (compress)
        m_buffer += "/Filter/FlateDecode";
    m_buffer += "/Length ";
    // The length is that of the bytes in the file, after any compression.
    appendInt(m_buffer, qint64(data.size()));
    m_buffer += ">>\nstream\n";
    write(m_buffer);
    write(data);
    write("\nendstream\nendobj\n");
}

void Document::finish(int catalog, int info)
{
    const quint64 xref = m_offset;
    std::string table = "xref\n0 ";
    appendInt(table, qint64(m_offsets.size()));
    table += "\n0000000000 65535 f \n";
    // An entry is exactly 20 bytes, plus the terminating null here: offset 1234 gives "0000001234
    // 00000 n " and a line feed.
    char entry[21];
    for (std::size_t i = 1; i < m_offsets.size(); ++i) {
        // The header takes the first 15 bytes, so 0 can only mean a number reserved but never
        // written.
        Q_ASSERT(m_offsets[i] != 0);
        std::snprintf(entry, sizeof entry, "%010llu 00000 n \n", static_cast<unsigned long long>(m_offsets[i]));
        table.append(entry, 20);
    }
    table += "trailer\n<</Size ";
    // Object 0 counts as well: three objects give a size of 4.
    appendInt(table, qint64(m_offsets.size()));
    table += "/Root ";
    appendInt(table, catalog);
    table += " 0 R/Info ";
    appendInt(table, info);
    table += " 0 R>>\nstartxref\n";
    appendInt(table, qint64(xref));
    table += "\n%%EOF\n";
    write(table);
}

} // namespace report::pdf
