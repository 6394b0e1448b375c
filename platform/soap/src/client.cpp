#include "soap/client.h"

#include "soap/xmlerror.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace soap {

namespace {

// Answers larger than this are refused rather than held in memory.
constexpr qint64 maxAnswerBytes = 256 * 1024 * 1024;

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

Value Client::call(const OperationBinding &operation, const Arguments &arguments)
{
    return std::move(invoke(operation, arguments).result);
}

Response Client::invoke(const OperationBinding &operation, const Arguments &arguments)
{
    if (!QCoreApplication::instance())
        throw std::logic_error("soap::Client needs a QCoreApplication");
    const QByteArray body = writeRequest(operation, arguments);

    QNetworkRequest request(m_endpoint);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/xml; charset=utf-8"));
    request.setRawHeader("SOAPAction", '"' + operation.soapAction.toUtf8() + '"');
    if (m_hasSsl)
        request.setSslConfiguration(m_ssl);

    QNetworkAccessManager network;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    bool timedOut = false;
    bool tooLarge = false;
    QNetworkReply *reply = network.post(request, body);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [&](qint64 received, qint64) {
        if (received > maxAnswerBytes) {
            tooLarge = true;
            reply->abort();
        }
    });
    QObject::connect(&timer, &QTimer::timeout, reply, [&] {
        timedOut = true;
        reply->abort();
    });
    timer.start(m_timeout);
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    timer.stop();

    const std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> owner(reply, [](QNetworkReply *r) { r->deleteLater(); });
    const QString where = m_endpoint.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery);
    if (timedOut)
        throw TransportError(QStringLiteral("%1: no answer from %2 within %3 ms")
                                 .arg(operation.name, where).arg(m_timeout.count()),
                             true);
    if (tooLarge)
        throw TransportError(QStringLiteral("%1: the answer of %2 is larger than %3 bytes")
                                 .arg(operation.name, where).arg(maxAnswerBytes));
    const QByteArray answer = reply->readAll();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // SOAP 1.1 answers a fault with HTTP 500 and the fault in the body.
    if (reply->error() != QNetworkReply::NoError && !(status == 500 && isSoapFault(answer))) {
        if (status != 0)
            throw TransportError(QStringLiteral("%1: %2 answered HTTP %3 %4")
                                     .arg(operation.name, where)
                                     .arg(status)
                                     .arg(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString()));
        throw TransportError(QStringLiteral("%1: %2: %3").arg(operation.name, where, reply->errorString()));
    }
    try {
        return readResponseParts(operation, answer);
    } catch (const XmlError &e) {
        throw XmlError(QStringLiteral("%1: the answer of %2 is not a valid response: %3")
                           .arg(operation.name, where, e.message()));
    }
}

} // namespace soap
