#pragma once
#include <QString>
#include <stdexcept>

namespace report {

// Every failure of the engine: a layout that does not parse, an unknown
// element or field name, an output file that cannot be written.
class Error : public std::runtime_error {
public:
    explicit Error(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

} // namespace report
