/*
 * Answers HTTP requests on a loopback port, over plain TCP or TLS, for the test that owns the
 * server. The bytes of a connection gather in serve() until headers and body are complete; the
 * request is then recorded and handed to the handler, whose answer goes out unchanged. With a
 * stream set, feed() continues that answer as the socket drains. It all runs from socket signals,
 * so handler and stream must be in place before the request is complete.
 */
#include "soaptestserver.h"

#include <QSslServer>
#include <QTcpSocket>

SoapTestServer::SoapTestServer() : m_server(std::make_unique<QTcpServer>())
{
    listen();
}

SoapTestServer::SoapTestServer(const QSslConfiguration &tls) : m_tls(true)
{
    auto server = std::make_unique<QSslServer>();
    server->setSslConfiguration(tls);
    m_server = std::move(server);
    listen();
}

void SoapTestServer::listen()
{
    // Port 0 lets the system pick a free port, so servers can run side by side; url() reads the
    // chosen one back.
    if (!m_server->listen(QHostAddress::LocalHost, 0))
        qFatal("the test server cannot listen on 127.0.0.1");
    // Emitted once a connection is ready (after the TLS handshake for HTTPS).
    connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, this, [this] {
        while (QTcpSocket *socket = m_server->nextPendingConnection()) {
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

QUrl SoapTestServer::url() const
{
    return QUrl(QStringLiteral("%1://127.0.0.1:%2/service")
                    .arg(m_tls ? QStringLiteral("https") : QStringLiteral("http"))
                    .arg(m_server->serverPort()));
}

QByteArray SoapTestServer::httpAnswer(int status, const QByteArray &body, const QByteArray &contentType)
{
    const QByteArray reason = status == 200 ? "OK" : status == 500 ? "Internal Server Error" : "Error";
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\nContent-Type: " + contentType +
           "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

void SoapTestServer::serve(QTcpSocket *socket)
{
    // The request so far is kept on the socket until it is complete.
    QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
    socket->setProperty("buffer", buffer);
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return;
    Request request;
    // Splitting at the line feed leaves a carriage return on the lines, which trimmed() takes off.
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> start = lines.value(0).trimmed().split(' ');
    request.method = start.value(0);
    request.path = start.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
    }
    // Without a Content-Length the value is empty and converts to 0, so the request is complete at
    // its blank line. With headerEnd 100 and a length of 20, it takes 124 bytes.
    const qsizetype length = request.headers.value("content-length").toLongLong();
    if (buffer.size() < headerEnd + 4 + length)
        return;
    request.body = buffer.mid(headerEnd + 4, length);
    socket->setProperty("buffer", QByteArray());
    // Recorded before the handler is looked at, so a request left without an answer still shows in
    // requests().
    m_requests.push_back(request);
    if (!m_handler)
        return;
    if (const std::optional<QByteArray> answer = m_handler(request)) {
        m_bytesSent += socket->write(*answer);
        if (!m_stream) {
            // The socket closes once the bytes already written have gone out.
            socket->disconnectFromHost();
            return;
        }
        connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] { feed(socket); });
        feed(socket);
    }
}

void SoapTestServer::feed(QTcpSocket *socket)
{
    // A little ahead of the peer, never the whole stream at once.
    while (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < 256 * 1024) {
        const QByteArray more = m_stream();
        if (more.isEmpty()) {
            socket->disconnectFromHost();
            return;
        }
        m_bytesSent += socket->write(more);
    }
}
