#include "httpexchange.h"

#include "soap/client.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <new>

namespace soap::http {

namespace {

// How far Qt's network thread may read ahead of the count below. Without a
// bound it reads as fast as the peer sends and queues it all for this thread.
constexpr qint64 readAhead = 256 * 1024;

enum class Stop { None, TimedOut, TooLarge, NoMemory };

// Errors Qt sets from the HTTP status alone: the answer itself is complete.
bool isStatusError(QNetworkReply::NetworkError error)
{
    return error == QNetworkReply::ProxyAuthenticationRequiredError
        || (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError)
        || error == QNetworkReply::ProtocolInvalidOperationError
        || (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError);
}

} // namespace

Answer post(const QNetworkRequest &base, const QByteArray &body, const Limits &limits, const QString &operation,
            const QString &endpoint)
{
    QNetworkRequest request(base);
    // A redirect would re-send the request, parameters and all, to another
    // address: the caller is told instead.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);

    QNetworkAccessManager network;  // owns the reply
    QNetworkReply *reply = network.post(request, body);
    reply->setReadBufferSize(readAhead);

    Stop stop = Stop::None;
    QByteArray received;
    const auto halt = [&](Stop why) {
        if (stop == Stop::None) {
            stop = why;
            reply->abort();
        }
    };
    // Bytes are taken as they arrive and counted before they are kept.
    const auto take = [&] {
        try {
            while (stop == Stop::None && reply->bytesAvailable() > 0) {
                const qint64 available = reply->bytesAvailable();
                if (available > limits.maxBytes - received.size())
                    return halt(Stop::TooLarge);
                const qsizetype at = received.size();
                received.resize(at + available);
                const qint64 read = reply->read(received.data() + at, available);
                received.resize(at + std::max<qint64>(read, 0));
            }
        } catch (const std::bad_alloc &) {
            received = QByteArray();
            halt(Stop::NoMemory);
        }
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [&] {
        // A declared length over the cap is refused before its bytes come.
        const qint64 declared = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (declared > limits.maxBytes)
            return halt(Stop::TooLarge);
        try {
            if (declared > 0)
                received.reserve(std::min(declared, limits.maxBytes));
        } catch (const std::bad_alloc &) {
            halt(Stop::NoMemory);
        }
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, take);

    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, reply, [&] { halt(Stop::TimedOut); });
    timer.start(int(std::clamp<qint64>(limits.deadline.remainingTime(), 0, INT_MAX)));
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    timer.stop();
    take();

    Answer answer;
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    switch (stop) {
    case Stop::TimedOut:
        throw TransportError(QStringLiteral("%1: no answer from %2 within %3 ms")
                                 .arg(operation, endpoint)
                                 .arg(limits.timeout.count()),
                             true);
    case Stop::TooLarge:
        throw TransportError(QStringLiteral("%1: the answer of %2 is larger than %3 bytes: refused")
                                 .arg(operation, endpoint)
                                 .arg(limits.maxBytes));
    case Stop::NoMemory:
        throw TransportError(QStringLiteral("%1: not enough memory to receive the answer of %2").arg(operation, endpoint));
    case Stop::None:
        break;
    }
    const QNetworkReply::NetworkError error = reply->error();
    const bool failed = error != QNetworkReply::NoError && !(answer.status >= 400 && isStatusError(error));
    if (failed && answer.status == 0)  // nothing came back: connection, TLS
        throw TransportError(QStringLiteral("%1: %2: %3").arg(operation, endpoint, reply->errorString()));
    const QByteArray encoding = reply->rawHeader("Content-Encoding").trimmed();
    const QVariant declared = reply->header(QNetworkRequest::ContentLengthHeader);
    // Qt stops inflating what expands more than some 40 times past its first
    // megabytes, and says no more than that it failed.
    if (failed && !encoding.isEmpty() && error != QNetworkReply::RemoteHostClosedError)
        throw TransportError(QStringLiteral("%1: the %3-compressed answer of %2 cannot be inflated: it is corrupt, "
                                            "or it expands far beyond its size (a compression bomb)")
                                 .arg(operation, endpoint, QString::fromLatin1(encoding)));
    if (failed && declared.isValid() && encoding.isEmpty())
        throw TransportError(QStringLiteral("%1: the answer of %2 was cut off after %3 of its %4 bytes (HTTP %5)")
                                 .arg(operation, endpoint)
                                 .arg(received.size())
                                 .arg(declared.toLongLong())
                                 .arg(answer.status));
    if (failed)
        throw TransportError(QStringLiteral("%1: the answer of %2 was cut off after %3 bytes (HTTP %4): %5")
                                 .arg(operation, endpoint)
                                 .arg(received.size())
                                 .arg(answer.status)
                                 .arg(reply->errorString()));
    if (answer.status >= 300 && answer.status < 400) {
        const QUrl target = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
        answer.redirectTarget = target.isEmpty() ? target : request.url().resolved(target);
    }
    answer.body = std::move(received);
    return answer;
}

} // namespace soap::http
