#pragma once

class QWidget;

namespace ui {

// Each time the window is shown (not when it is restored from the task bar) it
// opens in the middle of the screen the user works on (the one under the
// mouse), whatever its parent: the library's windows hang from a hidden
// application window that would put them at the top left. The control that
// has the focus then shows its focus mark at once, as it would after Tab.
void centreOnEachShow(QWidget *window);

} // namespace ui
