#pragma once
#include "oracle_translator.h"
#include <memory>

namespace db::sql {

// Translations are pure functions of the statement text: one process-wide
// cache, keyed by the text (never used for SET ROLE, whose text holds a password).
NORDADB_API std::shared_ptr<const Translation> cachedTranslation(const QString &oracleSql);

} // namespace db::sql
