/*
 * Keeps process-wide string settings in one hash, where each read and write holds the same mutex
 * and a missing key gives the caller's default.
 */
#include "soap/namespaces.h"

#include <QHash>

#include <mutex>

namespace soap {

namespace {
std::mutex settingsMutex;
QHash<QString, QString> &settings()
{
    static QHash<QString, QString> values;
    return values;
}
} // namespace

QString setting(const QString &key, const QString &defaultValue)
{
    std::lock_guard lock(settingsMutex);
    return settings().value(key, defaultValue);
}

void setSetting(const QString &key, const QString &value)
{
    std::lock_guard lock(settingsMutex);
    settings().insert(key, value);
}

} // namespace soap
