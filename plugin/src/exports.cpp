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
    // Releases only what start-up built; with nothing built there is nothing to do.
    plugin::runExport("LibExit", false, [] { plugin::Library::instance().release(); });
}

} // extern "C"

// Unload: the windows the library still owns and its own QApplication go.
__attribute__((destructor)) static void unloadLibrary()
{
    plugin::runExport("unload", false, [] { plugin::Library::instance().unload(); });
}
