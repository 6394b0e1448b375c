// Plug-in timings as the host sees them, on a small demo database:
//   1. load to LibExit: dlopen, DBSync, LibExit (then dlclose, timed apart),
//      each round in a fresh load of the library;
//   2. DBSync end to end inside one load (session rows written before each
//      call, not timed).
// Usage: plugin_bench [rounds=20] [syncs=500]
#include "nordadb.h"
#include "ven111_plugin.h"

#include <hostdb/demo_data.h>
#include <hostdb/schema.h>

#include <QTemporaryDir>

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Takes the samples by value, so sorting leaves the caller's vector alone. There must be at least
// one sample. The median is the element at n/2, which for an even count is the upper of the middle
// two: the eleventh smallest of 20.
void report(const char *what, std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    std::printf("%-34s n=%-4zu median %8.3f ms   min %8.3f   max %8.3f\n", what, samples.size(),
                samples[samples.size() / 2], samples.front(), samples.back());
}

// Writes the session rows for one DBSync call. Both loops in main() call it before they start
// their clock, and a failed insert ends the bench.
void writeRows(nordadb_handle *handle, const std::string &path)
{
    const std::string sql = "insert into norda.norda_session (name, c_value, n_value) values "
                            "('*BDE*LANGUAGE', '1', 1), ('*BDE*DEFAULT COMPANY', '1', 2), "
                            "('*BDE*SERVER NAME', '" + path + "', 3), ('*BDE*USER NAME', 'DEMO', 4), "
                            "('*BDE*OPEN MODE', 'READ/WRITE', 5)";
    if (nordadb_exec(handle, sql.c_str()) != 0) {
        std::fprintf(stderr, "insert failed: %s\n", nordadb_last_error(handle));
        std::exit(1);
    }
}

// One load of the library with its two entry points. There is no destructor: the caller calls
// libExit and then dlclose() itself, because main() times the unloading separately.
struct Plugin {
    void *library = nullptr;
    DBSync_fn dbSync = nullptr;
    LibExit_fn libExit = nullptr;

    explicit Plugin(const std::string &path)
    {
        // RTLD_NOW resolves all symbols at once, so that cost falls in the load time and not in
        // the first calls.
        library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            std::fprintf(stderr, "%s\n", dlerror());
            std::exit(1);
        }
        dbSync = reinterpret_cast<DBSync_fn>(dlsym(library, "DBSync"));
        libExit = reinterpret_cast<LibExit_fn>(dlsym(library, "LibExit"));
    }
};

} // namespace

int main(int argc, char **argv)
{
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 20;
    const int syncs = argc > 2 ? std::atoi(argv[2]) : 500;
    const char *build = std::getenv("NORDA_BUILD_DIR");
    // Without the variable this is "./lib/libven111.so". The slash makes dlopen() take it as a
    // path instead of searching the library directories.
    const std::string plugin = std::string(build ? build : ".") + "/lib/libven111.so";

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bench.db"));
    hostdb::createDatabase(file);
    hostdb::DemoOptions options;
    options.orders = 200;
    hostdb::generateDemoData(file, options);
    const std::string path = file.toStdString();
    // Opened once and kept for both parts, so the host's own connection is in none of the figures.
    nordadb_handle *handle = nordadb_open("sqlite", path.c_str(), "DEMO");
    if (!handle) {
        std::fprintf(stderr, "open failed: %s\n", nordadb_last_error(nullptr));
        return 1;
    }

    std::vector<double> loadToExit, dbSyncFirst, unload;
    for (int i = 0; i < rounds; ++i) {
        writeRows(handle, path);
        const auto start = Clock::now();
        Plugin p(plugin);
        const auto beforeSync = Clock::now();
        p.dbSync(nullptr, handle, nullptr);
        // This span lies inside the one from start: if the whole takes 60 ms and DBSync 45 ms, 15
        // ms are left for loading and LibExit.
        dbSyncFirst.push_back(msSince(beforeSync));
        p.libExit();
        loadToExit.push_back(msSince(start));
        const auto beforeUnload = Clock::now();
        // Without this the next dlopen() would find the library still loaded and merely count
        // another reference.
        dlclose(p.library);
        unload.push_back(msSince(beforeUnload));
    }
    report("load + DBSync + LibExit", loadToExit);
    report("  of which first DBSync (start-up)", dbSyncFirst);
    report("dlclose (QApplication removed)", unload);

    // One load now serves all the calls. The first still includes the start-up, so it may appear
    // as the maximum while the median hardly notices it.
    Plugin p(plugin);
    std::vector<double> dbSync;
    for (int i = 0; i < syncs; ++i) {
        writeRows(handle, path);
        const auto start = Clock::now();
        p.dbSync(nullptr, handle, nullptr);
        dbSync.push_back(msSince(start));
    }
    p.libExit();
    dlclose(p.library);
    report("DBSync, library started", dbSync);

    nordadb_close(handle);
    return 0;
}
