#pragma once
// A SOAP 1.1 client for any registered operation of any registered interface.
// The caller gives the endpoint (nothing is built in: no address, proxy or
// credential); the request is posted with Qt Network, HTTPS peers are verified
// against the system's certificate authorities (or the caller's), redirects
// are reported rather than followed, and the call (sending, receiving and
// reading the answer) takes at most the time-out. An answer is held to
// maxAnswerBytes as it arrives, inflated size included, and the records read
// from it to about twice its size (see XmlReader). It needs a
// QCoreApplication and runs a local event loop while it waits.

#include "envelope.h"

#include <QSslConfiguration>
#include <QUrl>

#include <chrono>
#include <stdexcept>

namespace soap {

// The request did not reach the service or its answer did not come back:
// connection, TLS, HTTP status without a SOAP fault (a redirect included),
// an answer cut off, too large or out of memory, or the time-out.
class TransportError : public std::runtime_error {
public:
    explicit TransportError(const QString &message, bool timedOut = false)
        : std::runtime_error(message.toStdString()), m_timedOut(timedOut) {}
    bool timedOut() const { return m_timedOut; }

private:
    bool m_timedOut;
};

class Client {
public:
    static constexpr std::chrono::milliseconds defaultTimeout{60000};
    static constexpr qint64 defaultMaxAnswerBytes = 256 * 1024 * 1024;

    // Only http and https endpoints are accepted (CallError otherwise).
    explicit Client(const QUrl &endpoint);

    void setTimeout(std::chrono::milliseconds timeout) { m_timeout = timeout; }
    std::chrono::milliseconds timeout() const { return m_timeout; }
    // Answers larger than this (after content decoding) are refused as they arrive.
    void setMaxAnswerBytes(qint64 bytes) { m_maxAnswerBytes = bytes; }
    qint64 maxAnswerBytes() const { return m_maxAnswerBytes; }
    // TLS settings for HTTPS, e.g. the certificate authorities of a private
    // service; peer verification stays on.
    void setSslConfiguration(const QSslConfiguration &configuration);

    // Calls the operation and returns its result (see readResponse). Throws
    // CallError, TransportError, SoapFault or XmlError (a malformed answer).
    Value call(const QString &interfaceName, const QString &operation, const Arguments &arguments);
    Value call(const OperationBinding &operation, const Arguments &arguments);
    // The same, with the returned in-out and out parameters and the reader's warnings.
    Response invoke(const OperationBinding &operation, const Arguments &arguments);

private:
    QUrl m_endpoint;
    std::chrono::milliseconds m_timeout = defaultTimeout;
    qint64 m_maxAnswerBytes = defaultMaxAnswerBytes;
    QSslConfiguration m_ssl;
    bool m_hasSsl = false;
};

} // namespace soap
