/*
 * Looks a statement up in its dialect's table under a lock and translates it on a miss; callers
 * share the one immutable result.
 */
#include "translation_cache.h"
#include "db/server.h"
#include <QHash>
#include <mutex>

namespace db::sql {

namespace {
constexpr qsizetype kMaxEntries = 4096;   // a runaway of generated texts cannot grow it without bound
}

std::shared_ptr<const Translation> cachedTranslation(const QString &oracleSql, Dialect dialect)
{
    static std::mutex mutex;
    static QHash<QString, std::shared_ptr<const Translation>> caches[2];
    auto &cache = caches[dialect == Dialect::Sqlite ? 0 : 1];
    {
        std::lock_guard lock(mutex);
        if (const auto it = cache.constFind(oracleSql); it != cache.constEnd())
            return it.value();
    }
    // Translating runs outside the lock, so two threads missing the same text may both do it; the
    // later insert wins.
    Target target{dialect, {}};
    if (dialect == Dialect::Postgres)
        if (const ServerExtension *server = serverExtension())
            target.sessionObjects = server->sessionObjects();
    auto translation = std::make_shared<const Translation>(translate(oracleSql, target));
    std::lock_guard lock(mutex);
    // Clearing leaves translations already handed out alive, since their holders share ownership.
    if (cache.size() >= kMaxEntries)
        cache.clear();
    cache.insert(oracleSql, translation);
    return translation;
}

} // namespace db::sql
