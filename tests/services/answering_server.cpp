/*
 * Provides a small HTTP server that gives the same prepared answer to complete requests and
 * records what it received, and a helper that runs a program against it. Server and helper share
 * one thread, so requests are answered only while an event loop runs.
 */
#include "answering_server.h"

#include <QEventLoop>
#include <QProcess>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

namespace testing_soap {

AnsweringServer::AnsweringServer(QByteArray body, QByteArray statusLine)
    : m_body(std::move(body)), m_statusLine(std::move(statusLine))
{
    // Port 0 lets the system choose a free port, which url() reads back.
    m_server.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            // One buffer per connection, kept alive by the lambda that holds it.
            auto pending = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, pending] { serve(socket, *pending); });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

QUrl AnsweringServer::url() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/service").arg(m_server.serverPort()));
}

// Called for each arriving chunk; returns without answering until the headers and the announced
// body are complete.
void AnsweringServer::serve(QTcpSocket *socket, QByteArray &pending)
{
    const QByteArray received = socket->readAll();
    pending += received;
    m_requests += received;
    const qsizetype headerEnd = pending.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return;
    const QByteArray headers = pending.left(headerEnd).toLower();
    const qsizetype at = headers.indexOf("content-length:");
    const qsizetype lineEnd = at < 0 ? -1 : headers.indexOf("\r\n", at);
    // 15 is the length of "content-length:". Without that header the body counts as empty.
    const qsizetype length =
        at < 0 ? 0 : headers.mid(at + 15, (lineEnd < 0 ? headers.size() : lineEnd) - at - 15).trimmed().toLongLong();
    if (pending.size() < headerEnd + 4 + length)
        return;
    pending.clear();
    socket->write("HTTP/1.1 " + m_statusLine + "\r\nContent-Type: text/xml; charset=utf-8\r\nConnection: close\r\n"
                  "Content-Length: " + QByteArray::number(m_body.size()) + "\r\n\r\n" + m_body);
    socket->disconnectFromHost();
}

ProgramRun runWhileServing(const QString &program, const QStringList &args)
{
    QProcess process;
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    process.start(program, args);
    if (!process.waitForStarted(10000))
        return {};
    // A quick program may already have ended, and its finished signal would not come again to stop
    // the loop.
    if (process.state() != QProcess::NotRunning)
        loop.exec();
    bool finished = process.state() == QProcess::NotRunning;
    if (!finished) {
        process.kill();
        process.waitForFinished(5000);
    }
    // A crash or a timeout yields -1 instead of an exit code.
    return {finished && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput(), process.readAllStandardError()};
}

} // namespace testing_soap
