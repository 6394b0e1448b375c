#pragma once
#include <functional>

class QWidget;

namespace ui {

// The exit event of a control: a handler that runs when the focus leaves it,
// such as the validation of a typed code.
//
// When the focus leaves in the ordinary way, the handler runs through
// ui::guarded (an exception goes to the application hook). When leaveFocus()
// takes the focus away, the handler's exception goes to leaveFocus()'s caller
// instead, so that a failed validation stops the action that asked for it.
void setExitHandler(QWidget *control, std::function<void()> handler);

// The control's own check of its value (a date that exists), run on the same
// exit before the exit handler; it ends the exit with an exception (after its
// message, the silent abort) when the value is refused.
void setExitCheck(QWidget *control, std::function<void()> check);

// A control that decides itself when its exit event happens (a numeric edit
// that first checks its range) marks itself with this and calls
// raiseExitEvent() instead of having its focus-out watched.
void setRaisesOwnExitEvent(QWidget *control);
void raiseExitEvent(QWidget *control);

// Takes the input focus away from the focused control of a window (the
// window itself becomes the focused element) so that the control's exit
// handling runs now. If that handling throws, the focus goes back to the
// control and the exception propagates.
void leaveFocus(QWidget *window);

} // namespace ui
