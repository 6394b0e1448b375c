// The plug-in as the host uses it: loaded with dlopen, called through its
// exports, unloaded, and loaded again in the same process. This program has
// no QApplication of its own: the library must create and remove one.
#include "data_fixture.h"

#include "ven111_plugin.h"

#include <QCoreApplication>

#include <dlfcn.h>

#include <cstdio>
#include <memory>
#include <set>
#include <string>

using namespace Qt::StringLiterals;

namespace {

// Loads the library from the build directory and calls it through pointers found with dlsym, so
// this program is not linked against its entry points. One test runs two full rounds of load,
// DBSync, LibExit and unload against the same database, to show that nothing from the first round
// blocks the second. The other reads the library's dynamic symbol table through nm and compares
// the names with the permitted set.
std::string pluginPath()
{
    const char *build = std::getenv("NORDA_BUILD_DIR");
    return std::string(build ? build : ".") + "/lib/libven111.so";
}

TEST(PluginLibrary, LoadSyncExitUnloadTwiceInOneProcess)
{
    HostDatabase database;
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        database.exec(u"insert into norda.norda_session (name, c_value, n_value) values "
                      u"('*BDE*LANGUAGE', '2', 1), ('*BDE*USER NAME', 'DEMO', 2), ('HOST', 'h', 3)"_s);

        void *library = dlopen(pluginPath().c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << dlerror();
        const auto dbSync = reinterpret_cast<DBSync_fn>(dlsym(library, "DBSync"));
        const auto libExit = reinterpret_cast<LibExit_fn>(dlsym(library, "LibExit"));
        ASSERT_TRUE(dbSync && libExit);
        EXPECT_EQ(QCoreApplication::instance(), nullptr) << "start-up ran at load";

        dbSync(nullptr, reinterpret_cast<nordadb_handle *>(database.host()), nullptr);
        EXPECT_NE(QCoreApplication::instance(), nullptr);
        EXPECT_EQ(database.count(u"select count(*) from norda.norda_session where name like '*BDE*%'"_s), 0);
        // Each round inserts three rows and DBSync removes the two whose names begin with *BDE*.
        // The HOST row stays, so the table holds one row after round 1 and two after round 2.
        EXPECT_EQ(database.count(u"select count(*) from norda.norda_session"_s), round);

        libExit();
        EXPECT_EQ(dlclose(library), 0);
        EXPECT_EQ(QCoreApplication::instance(), nullptr) << "the library's QApplication outlived it";
        // The host's connection is still the host's.
        EXPECT_EQ(database.count(u"select count(*) from norda_fis.empresa where codigo_empresa = 1"_s), 1);
    }
}

TEST(PluginLibrary, ExportsExactlyTheThreeEntryPoints)
{
    const std::string command = "nm -D --defined-only " + pluginPath();
    std::unique_ptr<FILE, int (*)(FILE *)> pipe(popen(command.c_str(), "r"), pclose);
    ASSERT_TRUE(pipe);
    std::set<std::string> names;
    char line[512];
    while (std::fgets(line, sizeof line, pipe.get())) {
        char address[64], kind[8], name[400];
        // Each width is one less than its buffer, which leaves room for the terminating null.
        // Lines without three fields are passed over.
        if (std::sscanf(line, "%63s %7s %399s", address, kind, name) == 3)
            names.insert(name);
    }
    EXPECT_EQ(names, (std::set<std::string>{"DBSync", "Ex_F_RComissoesFaturamentoLiquidacao", "LibExit"}));
}

} // namespace
