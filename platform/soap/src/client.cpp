/*
 * Carries out one SOAP call over HTTP. The call forms resolve the operation and hand over to
 * invoke, which writes the envelope, posts it, judges the HTTP status and has the answer read into
 * a Response. One deadline runs through all of these steps. Failures to get or hold an answer
 * leave as TransportError and unreadable content as XmlError, while a SoapFault from the reader
 * passes through uncaught.
 */
#include "soap/client.h"

#include "soap/xmlerror.h"

#include "httpexchange.h"

#include <QCoreApplication>
#include <QNetworkRequest>

#include <new>

namespace soap {

namespace {

// A cheap search of the bytes, enough to tell a fault envelope from a server's own error page. The
// real decision is left to the parser.
bool isSoapFault(const QByteArray &body)
{
    return body.contains("Fault") && body.contains("http://schemas.xmlsoap.org/soap/envelope/");
}

} // namespace

Client::Client(const QUrl &endpoint) : m_endpoint(endpoint)
{
    const QString scheme = endpoint.scheme().toLower();
    if (!endpoint.isValid() || endpoint.host().isEmpty() || (scheme != u"http" && scheme != u"https"))
        throw CallError(QStringLiteral("the endpoint %1 is not an http or https address")
                            .arg(endpoint.toString(QUrl::RemoveUserInfo)));
}

// Peer verification is set after the copy, so a configuration that turns it off is overridden.
void Client::setSslConfiguration(const QSslConfiguration &configuration)
{
    m_ssl = configuration;
    m_ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
    m_hasSsl = true;
}

Value Client::call(const QString &interfaceName, const QString &operation, const Arguments &arguments)
{
    return call(OperationBinding::resolve(interfaceName, operation), arguments);
}

// Keeps the result alone and drops returned parameters and warnings. It is moved out because a
// Value can own a record and so cannot be copied.
Value Client::call(const OperationBinding &operation, const Arguments &arguments)
{
    return std::move(invoke(operation, arguments).result);
}

Response Client::invoke(const OperationBinding &operation, const Arguments &arguments)
{
    if (!QCoreApplication::instance())
        throw std::logic_error("soap::Client needs a QCoreApplication");
    // Started before the request is written, so writing, sending and reading share the one time
    // allowance.
    const QDeadlineTimer deadline(m_timeout);
    const QByteArray body = writeRequest(operation, arguments);

    QNetworkRequest request(m_endpoint);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/xml; charset=utf-8"));
    request.setRawHeader("SOAPAction", '"' + operation.soapAction.toUtf8() + '"');
    if (m_hasSsl)
        request.setSslConfiguration(m_ssl);

    // For messages: credentials and query are left out of the address.
    const QString where = m_endpoint.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery);
    const http::Answer answer =
        http::post(request, body, {m_maxAnswerBytes, deadline, m_timeout}, operation.name, where);
    if (!answer.redirectTarget.isEmpty() || (answer.status >= 300 && answer.status < 400))
        throw TransportError(QStringLiteral("%1: %2 answered HTTP %3 %4, a redirect to %5: redirects are not followed")
                                 .arg(operation.name, where)
                                 .arg(answer.status)
                                 .arg(answer.reason,
                                      answer.redirectTarget.isEmpty()
                                          ? QStringLiteral("no address")
                                          : answer.redirectTarget.toString(QUrl::RemoveUserInfo)));
    // SOAP 1.1 answers a fault with HTTP 500 and the fault in the body.
    const bool success = answer.status >= 200 && answer.status < 300;
    // A 500 with a fault goes on to the reader, which throws it as SoapFault.
    if (!success && !(answer.status == 500 && isSoapFault(answer.body)))
        throw TransportError(QStringLiteral("%1: %2 answered HTTP %3 %4").arg(operation.name, where).arg(answer.status).arg(answer.reason));
    try {
        return readResponseParts(operation, answer.body, RemTypeRegistry(), deadline);
    } catch (const XmlError &e) {
        // The reader has the same deadline, so an XmlError after its expiry is reported as a
        // timeout, not as bad content.
        if (deadline.hasExpired())
            throw TransportError(QStringLiteral("%1: the answer of %2 was not read within %3 ms")
                                     .arg(operation.name, where)
                                     .arg(m_timeout.count()),
                                 true);
        throw XmlError(QStringLiteral("%1: the answer of %2 is not a valid response: %3")
                           .arg(operation.name, where, e.message()));
    } catch (const std::bad_alloc &) {
        throw TransportError(QStringLiteral("%1: not enough memory to read the answer of %2 (%3 bytes)")
                                 .arg(operation.name, where)
                                 .arg(answer.body.size()));
    }
}

} // namespace soap
