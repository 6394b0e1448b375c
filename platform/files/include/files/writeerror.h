#pragma once
#include <QString>
#include <stdexcept>

namespace files {

// A file could not be written: which file and why, for a caller's own words,
// and message() in the platform's: The file "<path>" cannot be written: <reason>.
class WriteError : public std::runtime_error {
public:
    WriteError(const QString &path, const QString &reason)
        : std::runtime_error(text(path, reason).toStdString()), m_path(path), m_reason(reason)
    {
    }
    QString message() const { return text(m_path, m_reason); }
    const QString &path() const noexcept { return m_path; }
    const QString &reason() const noexcept { return m_reason; }

private:
    static QString text(const QString &path, const QString &reason)
    {
        return QStringLiteral("The file \"%1\" cannot be written: %2").arg(path, reason);
    }

    QString m_path, m_reason;
};

} // namespace files
