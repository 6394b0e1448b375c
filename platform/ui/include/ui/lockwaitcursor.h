#pragma once

namespace ui {

// While a database statement waits for another program's lock, the wait
// cursor shows (the event loop is blocked meanwhile). Installed while the
// library has a GUI application; removed before the library unloads.
void installLockWaitCursor();
void removeLockWaitCursor();

} // namespace ui
