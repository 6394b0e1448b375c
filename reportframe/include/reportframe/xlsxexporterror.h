#pragma once
#include <QString>
#include <stdexcept>

namespace reportframe {

// A workbook that could not be written: the file cannot be created, or a
// value does not fit a cell (a text over 32,767 characters, more rows than
// a sheet holds).
class XlsxExportError : public std::runtime_error {
public:
    explicit XlsxExportError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

} // namespace reportframe
