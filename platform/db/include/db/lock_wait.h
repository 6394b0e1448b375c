#pragma once
#include "db/export.h"

namespace db {

// Another program's lock on a database file. Reads never wait for one (the
// layer keeps its files in write-ahead-log mode); a write waits up to the lock
// timeout and then fails with ORA-00054.
//
// The hook hears, on the statement's thread, when a statement starts waiting
// (true) and when that wait ends (false), so that a window can show the wait
// cursor meanwhile. It must not run statements. nullptr: none.
using LockWaitHook = void (*)(bool waiting);
NORDADB_API void setLockWaitHook(LockWaitHook hook);

// How long a statement waits for a lock before it fails (default 10000 ms).
NORDADB_API void setLockTimeout(int milliseconds);
NORDADB_API int lockTimeout();

} // namespace db
