#pragma once
#include <QString>
#include <stdexcept>

namespace files {

// A file could not be written; the message names the file and the reason.
class WriteError : public std::runtime_error {
public:
    explicit WriteError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const noexcept { return m_message; }

private:
    QString m_message;
};

} // namespace files
