/*
 * Keeps a growing list of pages as compressed records, in a temporary file where possible and
 * otherwise in memory. Appending encodes, compresses and stores a page, then adds an index entry;
 * reading follows the entry back through decompression and decoding. Writes and reads share one
 * file position, so m_fileEnd and m_fileAtEnd record where the next page belongs and whether the
 * file stands there. The codec's tables belong to the stored pages and are cleared only together
 * with them.
 */
#include "pagestore.h"
#include "report/error.h"
#include <QDir>
#include <QTemporaryFile>
#include <libdeflate.h>

namespace report {

using namespace Qt::StringLiterals;

namespace {
// Level 1: a page compresses to about a fifth in a fraction of the time that
// laying it out takes; higher levels save little on these lists.
constexpr int kDeflateLevel = 1;
constexpr std::size_t kRecentPages = 8;
} // namespace

// Unbuffered: a write that the disk refuses fails at once, for the page that
// made it, never later for pages already counted as written.
class PageStore::SpillFile : public QTemporaryFile {
public:
    using QTemporaryFile::QTemporaryFile;
    // Gives the store access to the open() overload that takes a mode, which is protected in
    // QTemporaryFile.
    bool openUnbuffered() { return open(QIODevice::ReadWrite | QIODevice::Unbuffered); }
};

PageStore::PageStore(const QString &folder)
    : m_folder(folder.isEmpty() ? QDir::tempPath() : folder)
{
    m_compressor = libdeflate_alloc_compressor(kDeflateLevel);
    m_decompressor = libdeflate_alloc_decompressor();
    // The destructor does not run when a constructor throws, so whichever of the two was allocated
    // is freed here; libdeflate accepts null for the other.
    if (!m_compressor || !m_decompressor) {
        libdeflate_free_compressor(m_compressor);
        libdeflate_free_decompressor(m_decompressor);
        throw std::bad_alloc();
    }
}

PageStore::~PageStore()
{
    libdeflate_free_compressor(m_compressor);
    libdeflate_free_decompressor(m_decompressor);
}

// Pages already handed out stay valid through their shared pointers. A file failure is forgotten
// too, so the next append() tries a file again.
void PageStore::clear()
{
    m_entries.clear();
    m_entries.shrink_to_fit();
    m_inMemory.clear();
    m_inMemory.shrink_to_fit();
    m_inMemoryBytes = 0;
    m_recent.clear();
    m_codec.clear();
    m_file.reset();           // removes the file
    m_fileFailed = false;
    m_fileEnd = 0;
    m_fileAtEnd = true;
}

void PageStore::append(const Page &page)
{
    const QByteArray encoded = m_codec.encode(page);
    // Sized for the worst case first, so the compressor has room enough, and cut to the real size
    // afterwards.
    m_compressed.resize(qsizetype(libdeflate_deflate_compress_bound(m_compressor, std::size_t(encoded.size()))));
    const std::size_t stored = libdeflate_deflate_compress(m_compressor, encoded.constData(), std::size_t(encoded.size()),
                                                           m_compressed.data(), std::size_t(m_compressed.size()));
    if (stored == 0)
        throw Error(u"A report page could not be compressed"_s);
    m_compressed.resize(qsizetype(stored));

    Entry entry {0, quint32(stored), quint32(encoded.size())};
    if (!writeToFile(m_compressed, entry)) {
        // Negative positions mean memory: the first page kept there gets -1, the second -2, which
        // leaves 0 free as a valid file offset.
        entry.at = -qint64(m_inMemory.size()) - 1;
        m_inMemory.push_back(m_compressed);
        // Drops the spare capacity that the copy may carry from the worst-case size.
        m_inMemory.back().squeeze();
        m_inMemoryBytes += qint64(stored);
    }
    // Added last, so a page that failed on the way is not counted.
    m_entries.push_back(entry);
}

// Sets entry.at only on success; false tells append() to keep the page in memory. After one
// failure no further write is tried until clear().
bool PageStore::writeToFile(const QByteArray &bytes, Entry &entry)
{
    if (m_fileFailed)
        return false;
    if (!m_file) {
        // Owner-only and removed with the store: the pages hold the report's data.
        m_file = std::make_unique<SpillFile>(QDir(m_folder).filePath(u"report-pages-XXXXXX"_s));
        if (!m_file->openUnbuffered()) {
            m_file.reset();
            m_fileFailed = true;
            return false;
        }
    }
    // Consecutive appends need no seek; only a read in between moves the position.
    if (!m_fileAtEnd && !m_file->seek(m_fileEnd)) {
        m_fileFailed = true;
        return false;
    }
    m_fileAtEnd = true;
    if (m_file->write(bytes) != bytes.size()) {
        // A full disk: this page and the rest stay in memory; those already written are whole.
        m_fileFailed = true;
        m_fileAtEnd = false;
        return false;
    }
    // The end moves only after a complete write, so a partial one never becomes part of the index.
    entry.at = m_fileEnd;
    m_fileEnd += bytes.size();
    return true;
}

QByteArray PageStore::readStored(const Entry &entry) const
{
    if (entry.at < 0)
        return m_inMemory[std::size_t(-entry.at - 1)];
    // Set before the seek, so that the next write repositions even when this read fails.
    m_fileAtEnd = false;
    QByteArray bytes;
    if (m_file->seek(entry.at))
        bytes = m_file->read(entry.stored);
    // A failed seek leaves bytes empty and is caught here as well, since a stored size is never 0.
    if (bytes.size() != qsizetype(entry.stored))
        throw Error(u"The preview cannot read its pages back from its temporary file in \"%1\": %2"_s.arg(
            QDir::toNativeSeparators(m_folder), m_file->errorString()));
    return bytes;
}

std::shared_ptr<const Page> PageStore::page(int pageNo) const
{
    if (pageNo < 1 || pageNo > count())
        return nullptr;
    for (auto it = m_recent.begin(); it != m_recent.end(); ++it) {
        if (it->first == pageNo) {
            // Copied before erase(), which invalidates the iterator.
            auto found = *it;
            m_recent.erase(it);
            m_recent.push_front(found);
            return found.second;
        }
    }
    const Entry &entry = m_entries[std::size_t(pageNo - 1)];
    const QByteArray stored = readStored(entry);
    QByteArray encoded(qsizetype(entry.size), Qt::Uninitialized);
    std::size_t size = 0;
    // Success alone is not enough: the output must also have exactly the size noted when the page
    // was appended.
    if (libdeflate_deflate_decompress(m_decompressor, stored.constData(), std::size_t(stored.size()), encoded.data(),
                                      std::size_t(encoded.size()), &size)
            != LIBDEFLATE_SUCCESS
        || size != entry.size)
        throw Error(u"A stored report page is damaged"_s);
    auto decoded = std::make_shared<const Page>(m_codec.decode(encoded));
    m_recent.emplace_front(pageNo, decoded);
    // Drops the page unused for longest; a caller still holding it keeps it alive.
    if (m_recent.size() > kRecentPages)
        m_recent.pop_back();
    return decoded;
}

qint64 PageStore::memoryBytes() const
{
    // Counts the capacity of the index, not just its used part. Decoded recent pages and the
    // codec's tables are not included.
    return qint64(m_entries.capacity() * sizeof(Entry)) + m_inMemoryBytes;
}

bool PageStore::writesToFile() const
{
    // Also false before the first append(), which is what creates the file.
    return m_file && !m_fileFailed;
}

} // namespace report
