#pragma once
#include <QDate>
#include <QString>
#include <stdexcept>

namespace ven111 {

// The texts the user reads when a filter is refused, in the active language
// (language/messages.json); the window shows them in a message box, the batch
// tool prints them.
namespace messages {
QString missingDate();
QString reversedDates();
QString noData();
QString invalidAgent();
QString missingCompany();
// What the window's team and agent labels show when nothing narrows the report.
QString allTeamsAtStart();
QString allTeams();
QString allAgents();
} // namespace messages

// A filter that the report refuses, with the message for the user.
class InvalidFilter : public std::runtime_error {
public:
    explicit InvalidFilter(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const noexcept { return m_message; }

private:
    QString m_message;
};

// What the report is asked for.
struct Filters {
    qint64 company = 0;
    qint64 agent = 0;          // 0: every agent
    QDate from;                // whole days; the final day is included
    QDate to;
    QString teamText;          // one team code per line; blank: every team
};

// Both dates given, and the final one not before the initial one; throws
// InvalidFilter with the window's message.
void checkDates(const QDate &from, const QDate &to);

} // namespace ven111
