#pragma once
#include "db/export.h"
#include <QString>
#include <stdexcept>

namespace db {

// Every failure of the layer. message() carries the database's text, Oracle
// style where the database raised it ("ORA-01476: divisor is equal to zero").
class NORDADB_API Error : public std::runtime_error {
public:
    explicit Error(const QString &message, int oraCode = 0);
    const QString &message() const noexcept { return m_message; }
    int oraCode() const noexcept { return m_oraCode; }

private:
    QString m_message;
    int m_oraCode;
};

} // namespace db
