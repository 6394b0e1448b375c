#pragma once
// A small HTTP server on 127.0.0.1 for the SOAP client's tests: it records
// each request and answers what the test's handler returns (or nothing, to
// let a call time out). It runs in the test's thread, served by the event
// loop the client runs while it waits.

#include <QByteArray>
#include <QHash>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class SoapTestServer : public QObject {
public:
    struct Request {
        QByteArray method;
        QByteArray path;
        QHash<QByteArray, QByteArray> headers;  // names in lower case
        QByteArray body;
    };
    // The whole HTTP answer, or nothing to keep the connection silent.
    using Handler = std::function<std::optional<QByteArray>(const Request &)>;
    // More of an answer that goes on after the handler's (empty: the end).
    using Stream = std::function<QByteArray()>;

    SoapTestServer();
    // HTTPS with the configuration's certificate and key.
    explicit SoapTestServer(const QSslConfiguration &tls);
    QUrl url() const;
    void setHandler(Handler handler) { m_handler = std::move(handler); }
    // Keeps the answer going while the client reads it (an answer that never
    // ends unless the stream does), then closes the connection.
    void setStream(Stream stream) { m_stream = std::move(stream); }
    // Bytes written so far, answers and streams of every connection.
    qint64 bytesSent() const { return m_bytesSent; }
    const std::vector<Request> &requests() const { return m_requests; }

    static QByteArray httpAnswer(int status, const QByteArray &body,
                                 const QByteArray &contentType = "text/xml; charset=utf-8");

private:
    void serve(QTcpSocket *socket);
    void feed(QTcpSocket *socket);

    void listen();

    std::unique_ptr<QTcpServer> m_server;
    bool m_tls = false;
    Handler m_handler;
    Stream m_stream;
    qint64 m_bytesSent = 0;
    std::vector<Request> m_requests;
};
