// Demo host: does what the ERP does for the plug-in. Opens the database
// through the database layer's C API, leaves the library's session
// parameters, loads libven111.so, calls DBSync, the report export and
// LibExit, and unloads it.
#include "demo_options.h"
#include "open_database.h"
#include "session_rows.h"

#include "nordadb.h"
#include "ven111_plugin.h"

#include <dlfcn.h>

#include <cstdio>
#include <string>

namespace {

template <typename Fn>
Fn symbol(void *library, const char *name)
{
    return reinterpret_cast<Fn>(dlsym(library, name));
}

int run(const DemoOptions &options)
{
    // A file, or a PostgreSQL connection string (never echoed: it may hold a password).
    std::string problem;
    nordadb_handle *handle = openHostDatabase(options.database, options.user, problem);
    if (!handle) {
        std::fprintf(stderr, "ven111-demo-host: %s\n", problem.c_str());
        return 1;
    }
    if (!writeSessionRows(handle, options)) {
        std::fprintf(stderr, "ven111-demo-host: cannot write the session parameters: %s\n",
                     nordadb_last_error(handle));
        nordadb_close(handle);
        return 1;
    }
    void *library = dlopen(options.plugin.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        std::fprintf(stderr, "ven111-demo-host: %s\n", dlerror());
        nordadb_close(handle);
        return 1;
    }
    const auto dbSync = symbol<DBSync_fn>(library, "DBSync");
    const auto report = symbol<Ex_F_RComissoesFaturamentoLiquidacao_fn>(library, "Ex_F_RComissoesFaturamentoLiquidacao");
    const auto libExit = symbol<LibExit_fn>(library, "LibExit");
    int status = 0;
    if (dbSync && report && libExit) {
        dbSync(nullptr, handle, nullptr);
        report(nullptr, options.modal ? 1 : 0);
        libExit();
    } else {
        std::fprintf(stderr, "ven111-demo-host: %s lacks an export\n", options.plugin.c_str());
        status = 1;
    }
    dlclose(library);
    nordadb_close(handle);
    return status;
}

} // namespace

int main(int argc, char **argv)
{
    DemoOptions options;
    std::string error;
    if (!parseDemoOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "ven111-demo-host: %s\n%s", error.c_str(), demoUsage());
        return 2;
    }
    if (options.help || options.version) {
        std::fputs(options.help ? demoUsage() : demoVersion(), stdout);
        return 0;
    }
    return run(options);
}
