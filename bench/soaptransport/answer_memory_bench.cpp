// What hostile answers cost the SOAP client in memory, from a server on
// 127.0.0.1 in a thread of this process that makes its answers as it sends
// them (so they take no memory here):
//  - an endless answer, chunked or without a length: stopped at the client's
//    cap; peak memory beside the cap (goal: under 2x);
//  - an answer of empty records of the given size: its peak memory beside
//    its size (goal: within 4x), read or refused.
// Peak is the process's resident high-water mark (VmHWM), reset before each
// case; the figures also give the growth over the resident size before it.
// Usage: answer_memory_bench [cap-MB=256] [records-MB=100] [chunked|plain|records]
// (without a case: each in a process of its own).
#include <registration.h>
#include <soap/client.h>
#include <soap/envelope.h>
#include <soap/xmlerror.h>
#include <WSCargas/WSCargas.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// A field of /proc/self/status in kB.
qint64 statusKb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

bool resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

// One connection at a time on 127.0.0.1: reads a request, then writes what
// `answer` produces, piece by piece, until it returns empty or the peer goes.
class ThreadServer {
public:
    using Answer = std::function<QByteArray(qint64 piece)>;

    explicit ThreadServer(Answer answer) : m_answer(std::move(answer))
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(m_listener, reinterpret_cast<sockaddr *>(&address), length) != 0 || ::listen(m_listener, 1) != 0
            || ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            qFatal("cannot listen on 127.0.0.1");
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~ThreadServer()
    {
        ::shutdown(m_listener, SHUT_RDWR);
        m_thread.join();
        ::close(m_listener);
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/service").arg(m_port)); }
    qint64 bytesSent() const { return m_sent; }

private:
    void serve()
    {
        const int peer = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (peer < 0)
            return;
        QByteArray request;
        char buffer[16 * 1024];
        qsizetype end = -1;
        while ((end = request.indexOf("\r\n\r\n")) < 0 || request.size() < end + 4 + contentLength(request, end)) {
            const ssize_t got = ::recv(peer, buffer, sizeof buffer, 0);
            if (got <= 0)
                break;
            request.append(buffer, got);
        }
        for (qint64 piece = 0;; ++piece) {
            const QByteArray bytes = m_answer(piece);
            if (bytes.isEmpty())
                break;
            if (!sendAll(peer, bytes))
                break;
            m_sent += bytes.size();
        }
        ::close(peer);
    }

    static qint64 contentLength(const QByteArray &request, qsizetype headerEnd)
    {
        const QByteArray headers = request.left(headerEnd).toLower();
        const qsizetype at = headers.indexOf("content-length:");
        return at < 0 ? 0 : headers.mid(at + 15, headers.indexOf('\r', at) - at - 15).trimmed().toLongLong();
    }

    static bool sendAll(int peer, QByteArrayView bytes)
    {
        while (!bytes.isEmpty()) {
            const ssize_t sent = ::send(peer, bytes.data(), std::size_t(bytes.size()), MSG_NOSIGNAL);
            if (sent <= 0)
                return false;
            bytes = bytes.sliced(sent);
        }
        return true;
    }

    Answer m_answer;
    int m_listener = -1;
    quint16 m_port = 0;
    std::atomic<qint64> m_sent{0};
    std::thread m_thread;
};

struct Outcome {
    QString said;
    double seconds = 0;
    qint64 beforeKb = 0, peakKb = 0;
};

Outcome callOnce(const QUrl &url, const QString &operation, qint64 cap)
{
    Outcome outcome;
    soap::Client client(url);
    client.setTimeout(std::chrono::minutes(10));
    if (cap > 0)
        client.setMaxAnswerBytes(cap);
    resetPeak();
    outcome.beforeKb = statusKb("VmRSS:");
    const auto start = Clock::now();
    try {
        client.call(QStringLiteral("ICargas"), operation, {});
        outcome.said = QStringLiteral("read");
    } catch (const std::exception &e) {
        outcome.said = QString::fromUtf8(e.what());
    }
    outcome.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    outcome.peakKb = statusKb("VmHWM:");
    return outcome;
}

void print(const char *what, const Outcome &o, qint64 reference, const char *referenceName)
{
    const double mb = 1024.0 * 1024.0;
    std::printf("%s: %.1f s; resident before %.0f MB; peak %.0f MB (%.2fx the %s of %.0f MB), growth %.0f MB (%.2fx)\n  %s\n", what, o.seconds, double(o.beforeKb) / 1024,
                double(o.peakKb) * 1024 / mb, double(o.peakKb) * 1024 / double(reference), referenceName,
                double(reference) / mb, double(o.peakKb - o.beforeKb) * 1024 / mb,
                double(o.peakKb - o.beforeKb) * 1024 / double(reference), o.said.left(300).toUtf8().constData());
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const qint64 capMb = args.value(0, QStringLiteral("256")).toLongLong();
    const qint64 recordsMb = args.value(1, QStringLiteral("100")).toLongLong();
    const QString which = args.value(2);
    if (which.isEmpty()) {
        // Each case in a process of its own: the peak of one is not the next one's start.
        for (const char *one : {"chunked", "plain", "records"}) {
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedChannels);
            child.start(app.applicationFilePath(), {QString::number(capMb), QString::number(recordsMb), QString::fromLatin1(one)});
            if (!child.waitForFinished(-1) || child.exitCode() != 0)
                return 1;
        }
        return 0;
    }
    services::registerModules();
    if (!resetPeak())
        std::printf("(the peak cannot be reset here: each figure is the process's peak so far)\n");

    if (which == u"chunked" || which == u"plain") {
        const bool chunked = which == u"chunked";
        const QByteArray block(64 * 1024, 'x');
        const QByteArray chunk = QByteArray::number(block.size(), 16) + "\r\n" + block + "\r\n";
        ThreadServer server([&](qint64 piece) {
            if (piece == 0)
                return QByteArray("HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\n") +
                       (chunked ? "Transfer-Encoding: chunked\r\n\r\n" : "Connection: close\r\n\r\n");
            return chunked ? chunk : block;
        });
        const qint64 cap = capMb * 1024 * 1024;
        const Outcome outcome = callOnce(server.url(), QStringLiteral("FecharCarga"), cap);
        print(chunked ? "endless chunked answer" : "endless answer without a length", outcome, cap, "cap");
        std::printf("  the server sent %.0f MB\n", double(server.bytesSent()) / (1024.0 * 1024.0));
    }
    if (which == u"records") {
        // The service's own answer with one and with two records gives the
        // record's markup and where more of it goes.
        const auto operation =
            soap::OperationBinding::resolve(QStringLiteral("ICargas"), QStringLiteral("BuscarCargasPorTransportador"));
        const auto answerOf = [&](int count) {
            auto result = std::make_unique<WSCargas::RetornoOfArrayOfCargaVQbIXuKl2>();
            soap::Array cargas;
            for (int i = 0; i < count; ++i)
                cargas.append(soap::Value(std::make_unique<WSCargas::Carga4>()));
            result->setObjeto(std::move(cargas));
            return soap::writeResponse(operation, soap::Value(std::move(result)));
        };
        const QByteArray one = answerOf(1), two = answerOf(2);
        qsizetype at = 0;
        while (one[at] == two[at])
            ++at;
        const QByteArray record = two.mid(at, two.size() - one.size());
        const QByteArray open = one.left(at), close = one.mid(at);
        const QByteArray records = record.repeated(64 * 1024 / record.size());
        const qint64 pieces = (recordsMb * 1024 * 1024) / records.size();
        const qint64 size = open.size() + pieces * records.size() + close.size();
        ThreadServer server([&](qint64 piece) {
            if (piece == 0)
                return "HTTP/1.1 200 OK\r\nContent-Type: text/xml; charset=utf-8\r\nContent-Length: " +
                       QByteArray::number(size) + "\r\nConnection: close\r\n\r\n" + open;
            return piece <= pieces ? records : piece == pieces + 1 ? close : QByteArray();
        });
        const Outcome outcome = callOnce(server.url(), QStringLiteral("BuscarCargasPorTransportador"), 0);
        print("answer of empty records", outcome, size, "answer");
        std::printf("  %lld records of %lld bytes\n", (long long)(pieces * (records.size() / record.size())),
                    (long long)record.size());
    }
    return 0;
}
