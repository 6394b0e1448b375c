#include "db/server.h"
#include <atomic>

namespace db {

namespace {
std::atomic<ServerExtension *> g_extension{nullptr};
}

void setServerExtension(ServerExtension *extension) { g_extension = extension; }
ServerExtension *serverExtension() { return g_extension; }

} // namespace db
