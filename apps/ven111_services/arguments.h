#pragma once
// The values of ven111-services --call from the command line: the time-out
// and the operation's arguments. Every mistake is a soap::CallError, which
// the tool reports with exit code 2 before anything is sent.

#include <soap/envelope.h>

#include <QDeadlineTimer>
#include <QStringList>

#include <chrono>

namespace caller {

constexpr std::chrono::milliseconds maxTimeout{24 * 60 * 60 * 1000};
// An argument read from a file (@FILE) may be at most this large.
constexpr qint64 maxArgumentFileBytes = 32 * 1024 * 1024;

// --timeout MS: a whole number of milliseconds from 1 to maxTimeout.
std::chrono::milliseconds parseTimeout(const QString &text);

// --arg NAME=VALUE, in order: text, or @FILE read within the deadline (a pipe
// or FIFO that never ends or never opens cannot hold the tool). Records are
// XML (a malformed one is an argument error), texts valid UTF-8 that XML
// can carry (no control characters but tab and line ends). An element a
// record does not know is refused, not left out.
soap::Arguments parseArguments(const soap::OperationBinding &operation, const QStringList &assignments,
                               QDeadlineTimer deadline);

} // namespace caller
