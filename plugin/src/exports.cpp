// The three exports of the plug-in (see include/ven111_plugin.h).
#include "ven111_plugin.h"

#include "export_failure.h"
#include "library.h"
#include "report_export.h"
#include "session_handover.h"

#include <db/connection.h>

extern "C" {

void DBSync(void *, nordadb_handle *database, void *)
{
    plugin::runExport("DBSync", true, [database] { plugin::dbSync(reinterpret_cast<db::Connection *>(database)); });
}

void Ex_F_RComissoesFaturamentoLiquidacao(void *, unsigned char modal)
{
    plugin::runExport("Ex_F_RComissoesFaturamentoLiquidacao", true,
                      [modal] { plugin::showReportWindow(modal != 0); });
}

void LibExit(void)
{
    // Everything of the library's in Qt goes now, while Qt is complete.
    plugin::runExport("LibExit", false, [] { plugin::Library::instance().release(); });
}

} // extern "C"

namespace {

// exit() destroys the static objects of every library, Qt's among them,
// before it runs the libraries' destructors. The library is linked nodelete,
// so dlclose does not unload it and this destructor runs at exit; it stays
// for a loader that unloads it all the same.
bool processExiting = false;
struct ExitWatch {
    ~ExitWatch() { processExiting = true; }
} exitWatch;

} // namespace

// Unloaded while the process goes on (a loader that ignores nodelete): what
// a host left without LibExit goes now (the windows, the QApplication the library made). Once exit() has begun
// Qt may be half gone and nothing of it is touched: the process takes it all.
__attribute__((destructor)) static void unloadLibrary()
{
    if (processExiting)
        return;
    plugin::runExport("unload", false, [] { plugin::Library::instance().release(); });
}
