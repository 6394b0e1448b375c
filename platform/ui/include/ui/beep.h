#pragma once

namespace ui {

// The default system sound of a refused key or a failed check.
void beep();
// How many times beep() has sounded in this process: the one observable
// trace of a refused key.
int beepCount();

} // namespace ui
