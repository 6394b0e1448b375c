/*
 * Holds the one process-wide server extension, which is not owned here.
 */
#include "db/server.h"
#include "oracle_translator.h"
#include <atomic>

namespace db {

namespace {
std::atomic<ServerExtension *> g_extension{nullptr};
}

void setServerExtension(ServerExtension *extension) { g_extension = extension; }
ServerExtension *serverExtension() { return g_extension; }

QStringList sql::serverSchemas()
{
    // Loaded once, so the null test and the call use the same pointer.
    const ServerExtension *server = g_extension;
    return server ? server->schemas() : QStringList{};
}

} // namespace db
