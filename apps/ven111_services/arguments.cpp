/*
 * Turns the NAME=VALUE texts of a service call into typed soap arguments, and checks the time-out
 * text. parseArguments finds each name among the operation's parameters and hands the value to
 * parseValue with that parameter's type, or with the item type for an array; a value starting with
 * @ is first replaced by the content of the file it names. Values stay raw bytes until the type is
 * known, so only those parsed as scalars go through the text check. One deadline covers all the
 * files read in a call, and refusals leave as soap::CallError.
 */
#include "arguments.h"

#include <soap/xmlerror.h>
#include <soap/xmlreader.h>

#include <QFile>
#include <QScopeGuard>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace caller {

namespace {

// A file, pipe or FIFO read to its end, within the size cap and the deadline.
// Opened without waiting: a FIFO nobody writes to is waited for in poll()
// like one whose writer is slow.
QByteArray readArgumentFile(const QString &path, QDeadlineTimer deadline)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw soap::CallError(QStringLiteral("cannot read %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    const auto closer = qScopeGuard([fd] { ::close(fd); });
    QByteArray bytes;
    char buffer[64 * 1024];
    while (true) {
        pollfd wait{fd, POLLIN, 0};
        // Waits in slices of at most a second: with 2500 ms left, an idle pipe is polled for 1000,
        // 1000 and about 500 ms before the deadline check ends it.
        const int ready = ::poll(&wait, 1, int(std::clamp<qint64>(deadline.remainingTime(), 0, 1000)));
        if (ready < 0 && errno != EINTR)
            throw soap::CallError(QStringLiteral("cannot read %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
        // Both a slice that ran out and a signal that cut poll() short land here and try again
        // while time remains.
        if (ready <= 0) {
            if (deadline.hasExpired())
                throw soap::CallError(QStringLiteral("%1 did not come to its end within the time-out").arg(path));
            continue;
        }
        // Reading only after poll() matters: on a FIFO that no writer has opened yet, read()
        // returns 0 at once, which would pass for an empty file.
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got == 0)
            return bytes;
        if (got < 0) {
            if (errno == EAGAIN || errno == EINTR)
                continue;
            throw soap::CallError(QStringLiteral("cannot read %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
        }
        // Tested before the append, so the collected bytes never outgrow the cap; content of
        // exactly the cap is accepted.
        if (bytes.size() + got > maxArgumentFileBytes)
            throw soap::CallError(QStringLiteral("%1 is larger than %2 bytes").arg(path).arg(maxArgumentFileBytes));
        bytes.append(buffer, got);
    }
}

QByteArray argumentBytes(const QString &value, QDeadlineTimer deadline)
{
    return value.startsWith(u'@') ? readArgumentFile(value.mid(1), deadline) : value.toUtf8();
}

// Text XML can carry as it is: valid UTF-8 without control characters
// (tab and line ends apart), which the request could only drop.
QString checkedText(const QString &name, const QByteArray &bytes)
{
    // This has to look at the bytes, because fromUtf8 replaces a bad sequence with U+FFFD, which
    // the loop below would let through.
    if (!bytes.isValidUtf8())
        throw soap::CallError(QStringLiteral("%1: the text is not valid UTF-8").arg(name));
    const QString text = QString::fromUtf8(bytes);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if ((c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || c == 0xFFFE || c == 0xFFFF)
            throw soap::CallError(QStringLiteral("%1: the text holds the control character U+%2 at %3, which XML cannot carry")
                                      .arg(name)
                                      .arg(int(c), 4, 16, QLatin1Char('0'))
                                      .arg(i + 1));
    }
    return text;
}

// One value of the type from its text on the command line.
soap::Value parseValue(const soap::TypeInfo &type, const QString &name, const QString &value, QDeadlineTimer deadline)
{
    const QByteArray bytes = argumentBytes(value, deadline);
    if (type.kind == soap::Kind::Record) {
        try {
            return soap::Value(soap::XmlReader::fromXml(bytes, type, soap::RemTypeRegistry(),
                                                        soap::XmlReader::UnknownElements::Refuse));
        } catch (const soap::XmlError &e) {
            throw soap::CallError(QStringLiteral("%1: %2").arg(name, e.message()));
        }
    }
    // Taken raw, without the text check; a UInt8 is the code of the first byte, so the text 7
    // gives 55, and empty input gives 0.
    if (type.kind == soap::Kind::Bytes || type.kind == soap::Kind::UInt8)
        return type.kind == soap::Kind::Bytes ? soap::Value(bytes) : soap::Value(qint64(quint8(bytes.isEmpty() ? 0 : bytes.at(0))));
    const QString text = checkedText(name, bytes);
    if (std::optional<soap::Value> scalar = soap::parseScalar(text, type))
        return std::move(*scalar);
    throw soap::CallError(QStringLiteral("%1: '%2' is not a valid %3").arg(name, value, QString::fromUtf8(type.name)));
}

} // namespace

std::chrono::milliseconds parseTimeout(const QString &text)
{
    bool ok = false;
    const qlonglong ms = text.toLongLong(&ok);
    // toLongLong alone would take a sign or surrounding blanks, as in +500.
    const bool digits = !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
    if (!ok || !digits || ms < 1 || ms > maxTimeout.count())
        throw soap::CallError(QStringLiteral("--timeout needs a whole number of milliseconds from 1 to %1, not '%2'")
                                  .arg(maxTimeout.count())
                                  .arg(text));
    return std::chrono::milliseconds(ms);
}

soap::Arguments parseArguments(const soap::OperationBinding &operation, const QStringList &assignments,
                               QDeadlineTimer deadline)
{
    soap::Arguments arguments;
    for (const QString &assignment : assignments) {
        // Only the first = splits, so a=b=c is the name a with the value b=c; an eq of 0 is an
        // empty name, -1 a missing sign.
        const qsizetype eq = assignment.indexOf(u'=');
        if (eq <= 0)
            throw soap::CallError(QStringLiteral("--arg needs NAME=VALUE"));
        const QString name = assignment.left(eq);
        const int index = operation.parameterIndex(name);
        if (index < 0)
            throw soap::CallError(QStringLiteral("the operation %1 has no parameter %2").arg(operation.name, name));
        const soap::TypeInfo &type = *operation.parameters[std::size_t(index)].type;
        const QString value = assignment.mid(eq + 1);
        if (type.kind != soap::Kind::Array) {
            arguments.push_back({name, parseValue(type, name, value, deadline)});
            continue;
        }
        // Arrays: every repetition adds an item; a byte stream is the file's bytes.
        if (type.item->kind == soap::Kind::UInt8) {
            arguments.push_back({name, soap::Value(argumentBytes(value, deadline))});
            continue;
        }
        auto existing = std::find_if(arguments.begin(), arguments.end(), [&](const soap::Argument &a) { return a.name == name; });
        if (existing == arguments.end()) {
            arguments.push_back({name, soap::Value(soap::Array())});
            // push_back may move the storage, so the iterator is taken afresh.
            existing = arguments.end() - 1;
        }
        // Two assignments ids=1 and ids=2 thus end as one argument holding both items in the order
        // given.
        existing->value.get<soap::Array>()->append(parseValue(*type.item, name, value, deadline));
    }
    return arguments;
}

} // namespace caller
