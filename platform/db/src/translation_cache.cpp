#include "translation_cache.h"
#include <QHash>
#include <mutex>

namespace db::sql {

namespace {
constexpr qsizetype kMaxEntries = 4096;   // a runaway of generated texts cannot grow it without bound
}

std::shared_ptr<const Translation> cachedTranslation(const QString &oracleSql)
{
    static std::mutex mutex;
    static QHash<QString, std::shared_ptr<const Translation>> cache;
    {
        std::lock_guard lock(mutex);
        if (const auto it = cache.constFind(oracleSql); it != cache.constEnd())
            return it.value();
    }
    auto translation = std::make_shared<const Translation>(translate(oracleSql));
    std::lock_guard lock(mutex);
    if (cache.size() >= kMaxEntries)
        cache.clear();
    cache.insert(oracleSql, translation);
    return translation;
}

} // namespace db::sql
