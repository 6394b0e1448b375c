/*
 * Checks how the plugin library ends its work and how it reports failures. One test traces the
 * host's SQLite connection while release() runs; the other catches stderr and message boxes while
 * runExport() handles two exceptions thrown by its callback.
 */
#include "export_failure.h"
#include "library.h"
#include "plugin_fixture.h"
#include "session_handover.h"

#include <data/datamodule_library.h>
#include <ui/application.h>

#include <QRegularExpression>

#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace {

using LibraryLifecycle = PluginFixture;

int countStatements(unsigned, void *counter, void *, void *)
{
    ++*static_cast<int *>(counter);
    return 0;
}

TEST_F(LibraryLifecycle, ReleaseTouchesNoDatabaseAndLeavesTheHostsHandleOpen)
{
    // The library adopts the host's handle here, so the release below has a borrowed connection
    // that it must leave alone.
    plugin::dbSync(host());
    ASSERT_TRUE(DataModule_Library);

    int statements = 0;
    sqlite3_trace_v2(host()->sqliteHandle(), SQLITE_TRACE_STMT, countStatements, &statements);
    plugin::Library::instance().release();
    // The trace has to go before this function ends: it holds the address of a local, while the
    // connection lives on until TearDown().
    sqlite3_trace_v2(host()->sqliteHandle(), 0, nullptr, nullptr);

    EXPECT_EQ(statements, 0);
    EXPECT_EQ(DataModule_Library, nullptr);
    EXPECT_FALSE(plugin::Library::instance().started());
    EXPECT_EQ(count(u"select count(*) from norda_fis.empresa where codigo_empresa = 1"_s), 1);
}

TEST_F(LibraryLifecycle, ExportFailureGoesToStderrAndAnErrorBox)
{
    MessageBoxCatcher boxes;
    testing::internal::CaptureStderr();
    plugin::runExport("DBSync", true, [] { throw db::Error(u"ORA-00942: table or view does not exist"_s, 942); });
    // ui::abort() also ends the export, but silently: neither list below gains an entry for it.
    plugin::runExport("Ex_F_RComissoesFaturamentoLiquidacao", true, [] { ui::abort(); });
    // Only the library's own lines (Qt may add warnings of its own).
    const QStringList lines = QString::fromStdString(testing::internal::GetCapturedStderr())
                                  .split(u'\n')
                                  .filter(QRegularExpression(u"^ven111: "_s));
    EXPECT_EQ(lines, QStringList{u"ven111: DBSync: ORA-00942: table or view does not exist"_s});
    EXPECT_EQ(boxes.texts(), QStringList{u"ORA-00942: table or view does not exist"_s});
}

} // namespace
