#pragma once
// A one-answer HTTP server on 127.0.0.1 for tests of SOAP callers: every
// request gets the same answer (status, reason and body). It is served by the
// event loop of whoever waits, in the test's thread.

#include <QByteArray>
#include <QStringList>
#include <QTcpServer>
#include <QUrl>

namespace testing_soap {

class AnsweringServer {
public:
    explicit AnsweringServer(QByteArray body, QByteArray statusLine = "200 OK");
    QUrl url() const;
    // Everything received so far (headers and bodies).
    const QByteArray &requests() const { return m_requests; }

private:
    void serve(class QTcpSocket *socket, QByteArray &pending);

    QTcpServer m_server;
    QByteArray m_body;
    QByteArray m_statusLine;
    QByteArray m_requests;
};

struct ProgramRun {
    int exitCode = -1;  // -1: did not start, crashed or ran past the time limit
    QByteArray output;
    QByteArray errors;
};

// Runs a program (at most a minute) while this thread's event loop keeps
// serving, so that it can talk to an AnsweringServer of the test.
ProgramRun runWhileServing(const QString &program, const QStringList &args);

} // namespace testing_soap
