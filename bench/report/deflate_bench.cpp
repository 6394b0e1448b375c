// Deflate for the PDF writer's streams: zlib against libdeflate at a few
// levels, on the streams of a real report PDF, each compressed on its own as
// the writer does. Usage: report_deflate_bench REPORT.pdf (one the PDF device wrote)
#include <QFile>
#include <chrono>
#include <cstdio>
#include <libdeflate.h>
#include <string>
#include <vector>
#include <zlib.h>

namespace {

// The inflated streams of a PDF whose streams are all FlateDecode with a direct /Length.
std::vector<std::string> inflatedStreams(const QByteArray &pdf)
{
    // Finds the streams by searching the bytes for "/Length " instead of reading the
    // cross-reference table, which is enough for files laid out as the PDF device writes them.
    std::vector<std::string> out;
    libdeflate_decompressor *inflater = libdeflate_alloc_decompressor();
    qsizetype at = 0;
    while ((at = pdf.indexOf("/Length ", at)) >= 0) {
        // The data begins right after "stream" and its newline, seven bytes on.
        const qsizetype start = pdf.indexOf("stream\n", at) + 7;
        const long length = std::strtol(pdf.constData() + at + 8, nullptr, 10);
        // Continues behind the stream's data, so compressed bytes that happen to look like
        // "/Length " are not taken for a new stream.
        at = start + length;
        // Both searches run backwards from the data. If "obj" is found nearer than "/FlateDecode",
        // the filter belongs to an earlier object and this stream is stored plain.
        if (pdf.lastIndexOf("/FlateDecode", start) < pdf.lastIndexOf("obj", start))
            continue;   // not compressed
        // The inflated size is not known beforehand. A stream of 1000 bytes starts with room for
        // 21024, and each time that is too small the room is multiplied by four, to 84096 and so
        // on.
        std::string data(std::size_t(length) * 20 + 1024, '\0');
        size_t size = 0;
        while (libdeflate_zlib_decompress(inflater, pdf.constData() + start, std::size_t(length), data.data(),
                                          data.size(), &size)
               == LIBDEFLATE_INSUFFICIENT_SPACE)
            data.resize(data.size() * 4);
        data.resize(size);
        out.push_back(std::move(data));
    }
    libdeflate_free_decompressor(inflater);
    return out;
}

// Runs compress, which returns the compressed size, three times over all streams. Speed counts
// uncompressed bytes: 30 MB in 0.2 s is 150 MB/s, and 6 MB of output from it is a ratio of 5.00.
template<class Compress>
void measure(const char *name, const std::vector<std::string> &streams, Compress compress)
{
    std::size_t in = 0, out = 0;
    const auto begin = std::chrono::steady_clock::now();
    for (int round = 0; round < 3; ++round)
        for (const std::string &s : streams) {
            in += s.size();
            out += compress(s);
        }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    std::printf("%-14s %8.1f MB/s  ratio %5.2f\n", name, in / seconds / 1e6, double(in) / double(out));
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s REPORT.pdf\n", argv[0]);
        return 2;
    }
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    const std::vector<std::string> streams = inflatedStreams(file.readAll());
    std::size_t total = 0;
    for (const std::string &s : streams)
        total += s.size();
    std::printf("%zu streams, %.1f MB inflated\n", streams.size(), total / 1e6);

    // Shared by all the measurements, so its memory is mostly allocated once and not for each
    // stream.
    std::string buffer;
    for (int level : {1, 3, 6}) {
        measure(("zlib " + std::to_string(level)).c_str(), streams, [&](const std::string &s) {
            // Goes in as the room available and comes back as the compressed size.
            uLongf size = compressBound(uLong(s.size()));
            buffer.resize(size);
            compress2(reinterpret_cast<Bytef *>(buffer.data()), &size, reinterpret_cast<const Bytef *>(s.data()),
                      uLong(s.size()), level);
            return std::size_t(size);
        });
        // Allocated outside the timing and reused for every stream at this level, whereas
        // compress2() sets up and frees its state on each call.
        libdeflate_compressor *compressor = libdeflate_alloc_compressor(level);
        measure(("libdeflate " + std::to_string(level)).c_str(), streams, [&](const std::string &s) {
            buffer.resize(libdeflate_zlib_compress_bound(compressor, s.size()));
            return libdeflate_zlib_compress(compressor, s.data(), s.size(), buffer.data(), buffer.size());
        });
        libdeflate_free_compressor(compressor);
    }
    return 0;
}
