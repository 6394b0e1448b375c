#pragma once
// One HTTP POST and its answer for the SOAP client, with the limits a client
// facing servers it does not control needs: the answer's bytes are counted as
// they arrive (after any content decoding) and the transfer stops as soon as
// they pass the cap, whatever the transfer encoding; the socket's read buffer
// is bounded, so nothing runs ahead of that count (Qt's HTTP layer reads a
// chunked body as fast as the peer sends it, whatever its read buffer);
// redirects are never followed; and the whole exchange ends at the deadline.
// HTTP/1.1 on QTcpSocket or QSslSocket, one connection per call.

#include <QByteArray>
#include <QDeadlineTimer>
#include <QNetworkRequest>
#include <QString>
#include <QUrl>

#include <chrono>

namespace soap::http {

struct Answer {
    int status = 0;
    QString reason;
    QUrl redirectTarget;  // a 3xx answer's Location, resolved against the endpoint
    QByteArray body;
};

struct Limits {
    qint64 maxBytes = 0;
    QDeadlineTimer deadline;
    std::chrono::milliseconds timeout{0};  // the deadline as the caller gave it, for messages
};

// Posts the body and returns the answer of any HTTP status. Throws
// TransportError when no complete answer came back: connection or TLS
// failure, an answer cut off, one larger than the cap or one that inflates
// beyond reason, no memory for it, or the deadline (timedOut). Messages name
// the operation and the endpoint.
Answer post(const QNetworkRequest &request, const QByteArray &body, const Limits &limits, const QString &operation,
            const QString &endpoint);

} // namespace soap::http
