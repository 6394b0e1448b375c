/*
 * Keeps one message in two forms, what() bytes and QString, beside the Oracle code.
 */
#include "db/error.h"

namespace db {

Error::Error(const QString &message, int oraCode)
    : std::runtime_error(message.toStdString()), m_message(message), m_oraCode(oraCode)
{
}

} // namespace db
