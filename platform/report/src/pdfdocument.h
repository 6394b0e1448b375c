#pragma once
#include <QtGlobal>
#include <string>
#include <string_view>
#include <vector>

class QIODevice;
struct libdeflate_compressor;

namespace report::pdf {

// The file structure of a PDF written front to back: every object goes to the
// file as soon as it is complete; only the objects' offsets stay in memory,
// for the cross-reference table written at the end.
class Document {
public:
    // Thrown when the device takes a write only in part (a full disk); the
    // device's owner knows and tells why.
    struct WriteFailed {};

    explicit Document(QIODevice &out);   // writes the header
    ~Document();
    Document(const Document &) = delete;
    Document &operator=(const Document &) = delete;

    int reserve();                                     // a number for an object written later
    void writeObject(int number, std::string_view body);
    // A stream object; dictionary holds the entries besides /Length and /Filter.
    void writeStream(int number, std::string_view dictionary, std::string_view data, bool compress = true);
    // Cross-reference table and trailer; every reserved object must be written by now.
    void finish(int catalog, int info);

private:
    void write(std::string_view bytes);
    void beginObject(int number);

    QIODevice &m_out;
    quint64 m_offset = 0;
    std::vector<quint64> m_offsets;   // by object number; 0: not written yet
    std::string m_buffer;
    std::string m_compressed;
    libdeflate_compressor *m_deflate = nullptr;
};

} // namespace report::pdf
