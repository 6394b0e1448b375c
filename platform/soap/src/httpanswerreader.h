#pragma once
// An HTTP/1.1 answer read from the bytes as they arrive: status line and
// headers, the body by its length, its chunks or the end of the connection,
// inflated when it is gzip- or deflate-compressed. The body is counted as it
// is decoded and refused as soon as it passes the cap, so what is held never
// exceeds the cap by more than one slice of input.

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>

#include <memory>

namespace soap::http {

class AnswerReader {
public:
    enum class State { Reading, Done, TooLarge, CompressionBomb, CutOff, Malformed };

    explicit AnswerReader(qint64 maxBytes);
    ~AnswerReader();

    // The next bytes of the connection; the state after them.
    State feed(QByteArrayView bytes);
    // The connection ended.
    State end();
    State state() const { return m_state; }

    int status() const { return m_status; }
    const QString &reason() const { return m_reason; }
    QByteArray header(const QByteArray &lowerCaseName) const { return m_headers.value(lowerCaseName); }
    qint64 declaredLength() const { return m_length; }  // -1 without Content-Length
    const QString &problem() const { return m_problem; }  // for Malformed
    QByteArray takeBody() { return std::move(m_body); }
    qint64 bodySize() const { return m_body.size(); }

private:
    struct Inflater;
    enum class Stage { Head, Body, ChunkSize, ChunkData, ChunkEnd, Trailer, Finished };

    State fail(State state, const QString &problem = {});
    bool startBody();                    // after the head; false: state set
    bool deliver(QByteArrayView bytes);  // decoded body bytes; false: state set
    void append(const char *bytes, qsizetype size);
    bool takeLine(QByteArrayView &bytes, QByteArray &line);  // a CRLF line, across feeds

    qint64 m_maxBytes;
    State m_state = State::Reading;
    Stage m_stage = Stage::Head;
    QByteArray m_pending;  // a head or a line not yet complete
    int m_status = 0;
    QString m_reason;
    QHash<QByteArray, QByteArray> m_headers;
    qint64 m_length = -1;
    qint64 m_remaining = 0;  // of the body (by length) or of the chunk
    bool m_chunked = false;
    std::unique_ptr<Inflater> m_inflater;
    qint64 m_compressed = 0;
    QByteArray m_body;
    QString m_problem;
};

} // namespace soap::http
