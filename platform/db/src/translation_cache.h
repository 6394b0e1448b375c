#pragma once
#include "oracle_translator.h"
#include <memory>

namespace db::sql {

// Translations are pure functions of the statement text and the dialect: one
// process-wide cache, keyed by both (never used for SET ROLE, whose text holds
// a password). The session-private objects come from the server extension.
NORDADB_API std::shared_ptr<const Translation> cachedTranslation(const QString &oracleSql,
                                                                 Dialect dialect = Dialect::Sqlite);

} // namespace db::sql
