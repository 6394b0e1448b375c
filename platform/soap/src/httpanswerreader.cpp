/*
 * Turns the bytes of an HTTP connection into a status, headers and a decoded body, however the
 * bytes are sliced. feed() runs a state machine over m_stage: the head is collected first,
 * startBody() then picks framing and decoder from the headers, and later stages pass body bytes to
 * deliver(), which inflates and counts them. Once m_state leaves Reading, feed() consumes nothing
 * more. end() must follow when the connection closes, since a body with neither length nor chunks
 * is finished only by that.
 */
#include "httpanswerreader.h"

#include <QList>

#include <zlib.h>

#include <algorithm>

namespace soap::http {

namespace {

constexpr qsizetype maxHeadBytes = 64 * 1024;
constexpr qsizetype maxLineBytes = 4 * 1024;
// A compressed answer that inflates past this and more than this many times
// its compressed size is a compression bomb, whatever the cap.
constexpr qint64 bombFloor = 10 * 1024 * 1024;
constexpr qint64 bombRatio = 100;

} // namespace

struct AnswerReader::Inflater {
    z_stream stream{};
    bool raw = false;     // "deflate" sent without its zlib wrapper
    bool started = false;
    bool ended = false;

    // MAX_WBITS + 32 lets zlib detect a gzip or zlib header by itself; a negative value makes it
    // expect bare deflate data with no header.
    explicit Inflater(bool rawDeflate) : raw(rawDeflate) { inflateInit2(&stream, raw ? -MAX_WBITS : MAX_WBITS + 32); }
    ~Inflater() { inflateEnd(&stream); }
};

AnswerReader::AnswerReader(qint64 maxBytes) : m_maxBytes(maxBytes) {}
AnswerReader::~AnswerReader() = default;

// Drops what was decoded so far, so a refused answer holds no body, and returns the state so that
// callers can leave in one statement.
AnswerReader::State AnswerReader::fail(State state, const QString &problem)
{
    m_state = state;
    m_problem = problem;
    m_body = QByteArray();
    return m_state;
}

// Consumes bytes through the newline and leaves the rest: "1a" and then "\r\nabc" give the line
// "1a" with "abc" left over. False means an unfinished line or a failure; callers just break, and
// the loop in feed() checks m_state.
bool AnswerReader::takeLine(QByteArrayView &bytes, QByteArray &line)
{
    const qsizetype end = bytes.indexOf('\n');
    m_pending.append(bytes.first(end < 0 ? bytes.size() : end + 1));
    bytes = end < 0 ? QByteArrayView() : bytes.sliced(end + 1);
    if (end < 0) {
        if (m_pending.size() > maxLineBytes)
            fail(State::Malformed, QStringLiteral("a chunk line longer than %1 bytes").arg(maxLineBytes));
        return false;
    }
    line = m_pending.trimmed();
    m_pending.clear();
    return true;
}

bool AnswerReader::startBody()
{
    const QByteArray encoding = header("content-encoding").trimmed().toLower();
    if (encoding == "gzip" || encoding == "x-gzip" || encoding == "deflate")
        m_inflater = std::make_unique<Inflater>(false);
    else if (!encoding.isEmpty() && encoding != "identity")
        return fail(State::Malformed, QStringLiteral("the content encoding %1 is not supported").arg(QString::fromLatin1(encoding))),
               false;
    // Chunked framing wins over a Content-Length, which is then not read: m_length stays -1.
    m_chunked = header("transfer-encoding").toLower().contains("chunked");
    if (!m_chunked && m_headers.contains("content-length")) {
        bool ok = false;
        m_length = header("content-length").trimmed().toLongLong(&ok);
        if (!ok || m_length < 0)
            return fail(State::Malformed, QStringLiteral("the Content-Length is not a number")), false;
        // A compressed length says nothing of the decoded size, so only a plain body can be
        // refused before it arrives.
        if (!m_inflater && m_length > m_maxBytes)
            return fail(State::TooLarge), false;
        m_remaining = m_length;
        if (!m_inflater)
            m_body.reserve(m_length);
    }
    // With neither chunks nor a length, m_length is still -1; unless the status rules out a body,
    // Stage::Body then runs until the connection closes.
    const bool empty = m_status == 204 || m_status == 304 || (!m_chunked && m_length == 0);
    m_stage = m_chunked ? Stage::ChunkSize : empty ? Stage::Finished : Stage::Body;
    if (empty)
        m_state = State::Done;
    return true;
}

// Grows the body by doubling, but never past the cap: an answer stopped at
// the cap has taken no more than the cap.
void AnswerReader::append(const char *bytes, qsizetype size)
{
    // A full 3 MiB body that gets 64 KiB more moves to 6 MiB, or to 5 MiB if that is the cap.
    // deliver() has already checked that the new bytes fit under the cap.
    if (m_body.capacity() - m_body.size() < size)
        m_body.reserve(std::min(m_maxBytes, std::max(2 * m_body.size(), m_body.size() + std::max<qsizetype>(size, 1 << 20))));
    m_body.append(bytes, size);
}

bool AnswerReader::deliver(QByteArrayView bytes)
{
    if (!m_inflater) {
        if (bytes.size() > m_maxBytes - m_body.size())
            return fail(State::TooLarge), false;
        append(bytes.data(), bytes.size());
        return true;
    }
    Inflater &z = *m_inflater;
    m_compressed += bytes.size();
    if (z.ended)
        return true;  // bytes after the compressed stream are ignored
    z.stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.data()));
    z.stream.avail_in = uInt(bytes.size());
    char out[64 * 1024];
    while (z.stream.avail_in > 0) {
        z.stream.next_out = reinterpret_cast<Bytef *>(out);
        z.stream.avail_out = sizeof out;
        const int result = inflate(&z.stream, Z_NO_FLUSH);
        // Until a call has succeeded, this slice still holds the stream from its first byte and
        // can be replayed to a raw inflater. Later the earlier bytes are gone.
        if (result == Z_DATA_ERROR && !z.started && !z.raw && header("content-encoding").trimmed().toLower() == "deflate") {
            m_inflater = std::make_unique<Inflater>(true);  // raw deflate, as some servers send it
            // The nested deliver() counts the slice again. z refers to the inflater just
            // destroyed, so it must not be used from here on.
            m_compressed -= bytes.size();
            return deliver(bytes);
        }
        // Z_BUF_ERROR only means that no progress was possible with the buffers at hand, so it is
        // not corruption.
        if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR)
            return fail(State::Malformed, QStringLiteral("the compressed body is corrupt")), false;
        z.started = true;
        const qsizetype produced = qsizetype(sizeof out - z.stream.avail_out);
        if (produced > m_maxBytes - m_body.size())
            return fail(m_body.size() > bombFloor && m_body.size() > bombRatio * m_compressed ? State::CompressionBomb
                                                                                             : State::TooLarge),
                   false;
        append(out, produced);
        // Both limits must be passed: after 100,000 compressed bytes the ratio allows 10,000,000,
        // but the floor of 10,485,760 decides; after 200,000 the ratio decides, at 20,000,000.
        if (m_body.size() > bombFloor && m_body.size() > bombRatio * m_compressed)
            return fail(State::CompressionBomb), false;
        if (result == Z_STREAM_END) {
            z.ended = true;
            break;
        }
        if (result == Z_BUF_ERROR && produced == 0)
            break;
    }
    return true;
}

AnswerReader::State AnswerReader::feed(QByteArrayView bytes)
{
    while (m_state == State::Reading && !bytes.isEmpty()) {
        switch (m_stage) {
        case Stage::Head: {
            // Searched from a little before the new bytes: the blank line may straddle two feeds.
            const qsizetype from = std::max<qsizetype>(0, m_pending.size() - 3);
            m_pending.append(bytes);
            bytes = {};
            const qsizetype end = m_pending.indexOf("\r\n\r\n", from);
            if (end < 0) {
                if (m_pending.size() > maxHeadBytes)
                    return fail(State::Malformed, QStringLiteral("a head longer than %1 bytes").arg(maxHeadBytes));
                break;
            }
            const QList<QByteArray> lines = m_pending.left(end).split('\n');
            const QByteArray rest = m_pending.mid(end + 4);
            m_pending.clear();
            const QList<QByteArray> start = lines.value(0).trimmed().split(' ');
            bool ok = false;
            // value() yields an empty array for a missing part, so a start line without a status
            // fails toInt() instead of reading out of range.
            m_status = start.value(1).toInt(&ok);
            if (!start.value(0).startsWith("HTTP/1.") || !ok)
                return fail(State::Malformed, QStringLiteral("not an HTTP answer"));
            // The reason may hold spaces, so it is cut at the second space of the line: in
            // "HTTP/1.1 404 Not Found" that is index 12.
            const qsizetype reasonAt = lines.value(0).indexOf(' ', lines.value(0).indexOf(' ') + 1);
            m_reason = reasonAt < 0 ? QString() : QString::fromLatin1(lines.value(0).mid(reasonAt + 1).trimmed());
            m_headers.clear();
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const qsizetype colon = lines[i].indexOf(':');
                // Lines with no colon or no name are skipped, and a repeated name replaces the
                // earlier value.
                if (colon > 0)
                    m_headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
            }
            if (m_status >= 100 && m_status < 200) {  // an interim answer: the real one follows
                // The stage is still Head, so rest is parsed as a new head. With the status back
                // at 0, post() reports a connection that closes now as one without an answer.
                m_status = 0;
                feed(rest);
                return m_state;
            }
            if (!startBody())
                return m_state;
            feed(rest);
            return m_state;
        }
        case Stage::Body: {
            const QByteArrayView part = m_length < 0 ? bytes : bytes.first(std::min<qint64>(bytes.size(), m_remaining));
            bytes = bytes.sliced(part.size());
            if (!deliver(part))
                return m_state;
            if (m_length >= 0 && (m_remaining -= part.size()) == 0) {
                m_stage = Stage::Finished;
                m_state = State::Done;
            }
            break;
        }
        case Stage::ChunkSize: {
            QByteArray line;
            if (!takeLine(bytes, line))
                break;
            bool ok = false;
            // Sizes are hexadecimal and may carry an extension: "1a;x=y" gives 26.
            m_remaining = line.left(line.indexOf(';') < 0 ? line.size() : line.indexOf(';')).trimmed().toLongLong(&ok, 16);
            if (!ok || m_remaining < 0)
                return fail(State::Malformed, QStringLiteral("a chunk size is not a number"));
            m_stage = m_remaining == 0 ? Stage::Trailer : Stage::ChunkData;
            break;
        }
        case Stage::ChunkData: {
            const QByteArrayView part = bytes.first(std::min<qint64>(bytes.size(), m_remaining));
            bytes = bytes.sliced(part.size());
            if (!deliver(part))
                return m_state;
            if ((m_remaining -= part.size()) == 0)
                m_stage = Stage::ChunkEnd;
            break;
        }
        // ChunkEnd expects the bare line break after the data, while Trailer skips lines until a
        // blank one ends the answer.
        case Stage::ChunkEnd:
        case Stage::Trailer: {
            QByteArray line;
            if (!takeLine(bytes, line))
                break;
            if (m_stage == Stage::ChunkEnd) {
                if (!line.isEmpty())
                    return fail(State::Malformed, QStringLiteral("a chunk does not end where its size says"));
                m_stage = Stage::ChunkSize;
            } else if (line.isEmpty()) {
                m_stage = Stage::Finished;
                m_state = State::Done;
            }
            break;
        }
        case Stage::Finished:
            bytes = {};
            break;
        }
    }
    return m_state;
}

AnswerReader::State AnswerReader::end()
{
    if (m_state != State::Reading)
        return m_state;
    if (m_stage == Stage::Body && m_length < 0) {
        // A compressed stream marks its own end, so a close before that mark means lost data.
        if (m_inflater && !m_inflater->ended)
            return fail(State::CutOff);
        m_stage = Stage::Finished;
        return m_state = State::Done;
    }
    // Not set through fail(), so the body is kept and bodySize() still tells post() how much
    // arrived.
    m_state = State::CutOff;  // the head, a length or the chunks not complete
    return m_state;
}

} // namespace soap::http
