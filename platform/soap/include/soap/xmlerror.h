#pragma once

#include <QString>

#include <stdexcept>

namespace soap {

// A document that cannot be read as the expected record: malformed XML, a
// document type declaration, a value of the wrong type, nesting too deep,
// or a type the registries do not know. The message names the element.
class XmlError : public std::runtime_error {
public:
    explicit XmlError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

} // namespace soap
