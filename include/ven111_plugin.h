/* The VEN111 plug-in's exports. The host loads the library, calls DBSync once,
   then Ex_F_RComissoesFaturamentoLiquidacao any number of times, then LibExit,
   and unloads it. The exports return nothing; no C++ exception ever crosses
   this boundary (what the host sees on a failure is documented below). */
#ifndef VEN111_PLUGIN_H
#define VEN111_PLUGIN_H

#include "nordadb.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef void (*DBSync_fn)(void *unused1, nordadb_handle *database, void *unused3);
typedef void (*Ex_F_RComissoesFaturamentoLiquidacao_fn)(void *unused, unsigned char modal);
typedef void (*LibExit_fn)(void);

__attribute__((visibility("default"))) void DBSync(void *unused1, nordadb_handle *database, void *unused3);
__attribute__((visibility("default"))) void Ex_F_RComissoesFaturamentoLiquidacao(void *unused, unsigned char modal);
__attribute__((visibility("default"))) void LibExit(void);

#ifdef __cplusplus
}
#endif
#endif
