/*
 * Sends one POST over a socket of its own and waits in a local event loop until the answer is
 * complete, the socket fails or the deadline passes. Socket signals drive the work: the request is
 * written once the connection is up, arriving bytes go to an AnswerReader, and the first reason to
 * stop is kept in a local that ends the loop. After the loop, that reason and then the reader's
 * state decide between a TransportError and an Answer.
 */
#include "httpexchange.h"

#include "httpanswerreader.h"
#include "soap/client.h"

#include <QEventLoop>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <memory>
#include <new>

namespace soap::http {

namespace {

// The socket reads at most this far ahead of the answer's reader: the peer
// waits for us rather than filling our memory.
constexpr qint64 readAhead = 64 * 1024;

QByteArray requestHead(const QNetworkRequest &request, qint64 bodySize)
{
    const QUrl url = request.url();
    QByteArray target = url.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty())
        target = "/";
    if (url.hasQuery())
        target += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    // User name and password are left out of the Host line; a port written in the URL stays in.
    QByteArray head = "POST " + target + " HTTP/1.1\r\nHost: " + url.authority(QUrl::RemoveUserInfo | QUrl::FullyEncoded).toLatin1() +
                      "\r\n";
    for (const QByteArray &name : request.rawHeaderList())
        head += name + ": " + request.rawHeader(name) + "\r\n";
    // The encodings offered are ones AnswerReader can decode. Closing the connection after the
    // answer also marks the end of a body sent without a length.
    head += "Content-Length: " + QByteArray::number(bodySize) +
            "\r\nAccept-Encoding: gzip, deflate\r\nConnection: close\r\n\r\n";
    return head;
}

} // namespace

// Blocks the caller. An HTTP error status is returned as a normal Answer, not thrown, and a
// redirect is reported but not followed.
Answer post(const QNetworkRequest &request, const QByteArray &body, const Limits &limits, const QString &operation,
            const QString &endpoint)
{
    const QUrl url = request.url();
    const bool tls = url.scheme().compare(u"https", Qt::CaseInsensitive) == 0;
    std::unique_ptr<QTcpSocket> socket;
    if (tls) {
        auto secure = std::make_unique<QSslSocket>();
        QSslConfiguration configuration = request.sslConfiguration();
        // Set after the request's configuration is copied, so a laxer mode in it does not carry
        // over.
        configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
        secure->setSslConfiguration(configuration);
        socket = std::move(secure);
    } else {
        socket = std::make_unique<QTcpSocket>();
    }
    socket->setReadBufferSize(readAhead);

    enum class Stop { None, Finished, TimedOut, Failed, NoMemory };
    Stop stop = Stop::None;
    AnswerReader reader(limits.maxBytes);
    QEventLoop loop;
    // The first cause wins: a disconnect that follows a complete answer or a timeout changes
    // nothing.
    const auto finish = [&](Stop why) {
        if (stop == Stop::None) {
            stop = why;
            loop.quit();
        }
    };
    // Bytes are decoded and counted as they arrive, one read buffer at a time.
    const auto take = [&] {
        // An exception must not travel through Qt's signal delivery, so it becomes a stop reason
        // here and is thrown again as a TransportError after the loop.
        try {
            char buffer[readAhead];
            // Drained in a loop, because readyRead() is not repeated for bytes that are merely
            // left unread.
            while (stop == Stop::None && socket->bytesAvailable() > 0) {
                const qint64 got = socket->read(buffer, sizeof buffer);
                if (got <= 0)
                    break;
                if (reader.feed(QByteArrayView(buffer, got)) != AnswerReader::State::Reading)
                    finish(Stop::Finished);
            }
        } catch (const std::bad_alloc &) {
            finish(Stop::NoMemory);
        }
    };
    const QByteArray head = requestHead(request, body.size());
    const auto send = [&] {
        socket->write(head);
        socket->write(body);
    };
    // With TLS the request is written only after the handshake has succeeded, not as soon as TCP
    // connects.
    if (tls)
        QObject::connect(static_cast<QSslSocket *>(socket.get()), &QSslSocket::encrypted, &loop, send);
    else
        QObject::connect(socket.get(), &QTcpSocket::connected, &loop, send);
    QObject::connect(socket.get(), &QTcpSocket::readyRead, &loop, take);
    // The order matters: bytes still buffered must reach the reader before end() judges the
    // answer, or a complete one could count as cut off.
    QObject::connect(socket.get(), &QTcpSocket::disconnected, &loop, [&] {
        take();
        reader.end();
        finish(Stop::Finished);
    });
    QObject::connect(socket.get(), &QTcpSocket::errorOccurred, &loop, [&](QAbstractSocket::SocketError error) {
        if (error == QAbstractSocket::RemoteHostClosedError)
            return;  // the answer ends with the connection: disconnected() follows
        finish(Stop::Failed);
    });
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] { finish(Stop::TimedOut); });
    // One budget covers connecting, handshake and transfer, as the timer is never restarted. A
    // negative remainder becomes 0 and fires on the loop's first pass; a huge one is capped to fit
    // an int.
    timer.start(int(std::clamp<qint64>(limits.deadline.remainingTime(), 0, INT_MAX)));
    const quint16 port = quint16(url.port(tls ? 443 : 80));
    if (tls)
        static_cast<QSslSocket *>(socket.get())->connectToHostEncrypted(url.host(), port);
    else
        socket->connectToHost(url.host(), port);
    // If a signal has already called finish() while connecting, its quit() came before exec() and
    // would not end the loop. User input stays queued meanwhile, but other events are still
    // handled.
    if (stop == Stop::None)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    timer.stop();
    // Read before abort(), since closing a device can clear its error text. The signals are
    // disconnected first so that abort() cannot run the handlers again.
    const QString socketError = socket->errorString();
    socket->disconnect();
    socket->abort();

    switch (stop) {
    case Stop::TimedOut:
        throw TransportError(QStringLiteral("%1: no answer from %2 within %3 ms")
                                 .arg(operation, endpoint)
                                 .arg(limits.timeout.count()),
                             true);
    case Stop::NoMemory:
        throw TransportError(QStringLiteral("%1: not enough memory to receive the answer of %2").arg(operation, endpoint));
    case Stop::Failed:
    // exec() can also return without finish(), for instance when the application quits.
    case Stop::None:
        throw TransportError(QStringLiteral("%1: %2: %3").arg(operation, endpoint, socketError));
    case Stop::Finished:
        break;
    }
    switch (reader.state()) {
    case AnswerReader::State::TooLarge:
        throw TransportError(QStringLiteral("%1: the answer of %2 is larger than %3 bytes: refused")
                                 .arg(operation, endpoint)
                                 .arg(limits.maxBytes));
    case AnswerReader::State::CompressionBomb:
        throw TransportError(QStringLiteral("%1: the %3-compressed answer of %2 expands more than a hundred times past "
                                            "its first megabytes: refused as a compression bomb")
                                 .arg(operation, endpoint, QString::fromLatin1(reader.header("content-encoding"))));
    case AnswerReader::State::Malformed:
        throw TransportError(QStringLiteral("%1: the answer of %2 is not readable HTTP: %3")
                                 .arg(operation, endpoint, reader.problem()));
    case AnswerReader::State::CutOff:
    case AnswerReader::State::Reading:
        if (reader.status() == 0)
            throw TransportError(QStringLiteral("%1: %2 closed the connection without an answer").arg(operation, endpoint));
        // bodySize() counts decoded bytes and the declared length counts sent ones, so the two are
        // compared only when the body is not compressed.
        if (reader.declaredLength() >= 0 && reader.header("content-encoding").isEmpty())
            throw TransportError(QStringLiteral("%1: the answer of %2 was cut off after %3 of its %4 bytes (HTTP %5)")
                                     .arg(operation, endpoint)
                                     .arg(reader.bodySize())
                                     .arg(reader.declaredLength())
                                     .arg(reader.status()));
        throw TransportError(QStringLiteral("%1: the answer of %2 was cut off after %3 bytes (HTTP %4)")
                                 .arg(operation, endpoint)
                                 .arg(reader.bodySize())
                                 .arg(reader.status()));
    case AnswerReader::State::Done:
        break;
    }
    Answer answer;
    answer.status = reader.status();
    answer.reason = reader.reason();
    if (answer.status >= 300 && answer.status < 400) {
        const QByteArray location = reader.header("location");
        // A relative Location is resolved against the request's URL; without one the target keeps
        // its default.
        if (!location.isEmpty())
            answer.redirectTarget = url.resolved(QUrl::fromEncoded(location));
    }
    answer.body = reader.takeBody();
    return answer;
}

} // namespace soap::http
