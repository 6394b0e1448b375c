#pragma once
#include "pagecodec.h"
#include <QString>
#include <deque>
#include <memory>
#include <vector>

struct libdeflate_compressor;
struct libdeflate_decompressor;

namespace report {

// A report's pages for the screen viewer, held without their display lists:
// each page is encoded, compressed and written to a temporary file as it
// comes, and read back when it is shown, so memory does not grow with the
// report's length. Where no temporary file can be written (no folder, a full
// disk) the compressed pages stay in memory instead. The last pages read stay
// decoded for paging back and forth.
class PageStore {
public:
    explicit PageStore(const QString &folder = QString());   // default: the system's temporary folder
    ~PageStore();
    PageStore(const PageStore &) = delete;
    PageStore &operator=(const PageStore &) = delete;

    void clear();
    void append(const Page &page);
    int count() const { return int(m_entries.size()); }

    // Page pageNo (1-based); nullptr outside 1..count(). Throws report::Error
    // when the stored page cannot be read back.
    std::shared_ptr<const Page> page(int pageNo) const;

    // Bytes of stored pages held in memory (the index and any page not in the file).
    qint64 memoryBytes() const;
    bool writesToFile() const;   // new pages go to the temporary file

private:
    struct Entry {
        qint64 at;                // file offset; negative: -(index in m_inMemory) - 1
        quint32 stored;           // compressed size
        quint32 size;             // encoded size
    };
    bool writeToFile(const QByteArray &bytes, Entry &entry);
    QByteArray readStored(const Entry &entry) const;

    QString m_folder;
    PageCodec m_codec;
    std::vector<Entry> m_entries;
    std::vector<QByteArray> m_inMemory;
    qint64 m_inMemoryBytes = 0;
    class SpillFile;
    std::unique_ptr<SpillFile> m_file;
    bool m_fileFailed = false;
    qint64 m_fileEnd = 0;
    mutable bool m_fileAtEnd = true;
    libdeflate_compressor *m_compressor = nullptr;
    libdeflate_decompressor *m_decompressor = nullptr;
    QByteArray m_compressed;      // reused between pages
    mutable std::deque<std::pair<int, std::shared_ptr<const Page>>> m_recent;   // most recent first
};

} // namespace report
