#pragma once
// The database layer is one shared library used by the host and the plug-in
// in one process (one default session for both).
#if defined(NORDADB_BUILDING)
#define NORDADB_API __attribute__((visibility("default")))
#else
#define NORDADB_API
#endif
