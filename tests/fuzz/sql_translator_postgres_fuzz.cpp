// Oracle statements translated for PostgreSQL (no server: the translation
// alone). Shares its corpus with the SQLite target, which runs them.
#include "db/error.h"
#include "oracle_translator.h"

#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString sql = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    static const db::sql::Target target{db::sql::Dialect::Postgres,
                                        {QStringLiteral("norda.clausula_in"), QStringLiteral("norda.norda_session")}};
    try {
        if (!db::sql::parseSetRole(sql))
            db::sql::translate(sql, target);
    } catch (const db::Error &e) {
        // Every refusal reaches the host as an Oracle error.
        if (!e.message().startsWith(QStringLiteral("ORA-"))) {
            std::fprintf(stderr, "error without an Oracle code: %s\n", qPrintable(e.message()));
            std::abort();
        }
    }
    return 0;
}
