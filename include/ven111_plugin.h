/* The VEN111 plug-in's exports. The host loads the library, calls DBSync once,
   then Ex_F_RComissoesFaturamentoLiquidacao any number of times, then LibExit,
   and unloads it. The exports return nothing; no C++ exception ever crosses
   this boundary.

   Start-up (the library's dialogs and data module, and a QApplication when the
   process has none) runs on the first call of DBSync or
   Ex_F_RComissoesFaturamentoLiquidacao, never while the library is loaded, so
   a host may create its own QApplication after loading it. LibExit releases
   what start-up built, every window the library still owns and the
   QApplication it created, and touches no database; after it the library can
   be unloaded and loaded again. dlclose leaves the library in the process
   (it is linked "nodelete": Qt keeps pointers into it), so loading it again
   finds it as it was left. A host that skips LibExit may still exit
   cleanly: the library's windows go when the host destroys its own
   QApplication; once the process exits, the library touches nothing of Qt.

   On a failure of an export's own steps (a database error in DBSync, a handle
   of another session, the server clock read, the report window's creation)
   the export returns normally after it has
     - written one line "ven111: <export>: <message>" to stderr, and
     - shown the message in the library's modal error box (when a GUI exists).
   A DBSync that failed may have done its first steps: the exception hook is
   installed and the handle may stay adopted; the language and the connection
   parameters are then unchanged. Errors inside the library's windows never
   reach the host: the library's error dialog shows them. */
#ifndef VEN111_PLUGIN_H
#define VEN111_PLUGIN_H

#include "nordadb.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef void (*DBSync_fn)(void *unused1, nordadb_handle *database, void *unused3);
typedef void (*Ex_F_RComissoesFaturamentoLiquidacao_fn)(void *unused, unsigned char modal);
typedef void (*LibExit_fn)(void);

/* database: the host's open handle, opened with nordadb_open in the process's
   default session; it stays the host's (the library never closes it). The
   host leaves the library's parameters in norda.norda_session as rows named
   "*BDE*<NAME>" (c_value: the value, n_value: the order), among them
   "*BDE*LANGUAGE" (1 Portuguese, 2 Spanish, 3 English) and, for a library
   that must connect by itself, "*BDE*DEFAULT COMPANY" and the driver
   parameters; DBSync consumes those rows. */
__attribute__((visibility("default"))) void DBSync(void *unused1, nordadb_handle *database, void *unused3);
/* modal: 0 shows the window and returns at once; any other value shows it
   modally (after checking that the server's and the local clock differ by
   at most 3 hours) and returns when the user has closed it. */
__attribute__((visibility("default"))) void Ex_F_RComissoesFaturamentoLiquidacao(void *unused, unsigned char modal);
__attribute__((visibility("default"))) void LibExit(void);

#ifdef __cplusplus
}
#endif
#endif
