#pragma once

class QWidget;

// What Enter does in the library's form windows, given the focused control:
// in a data grid it selects the next column (the first after the last) and
// goes on to the grid; in a multi-line text box it goes on (a line break);
// anywhere else it is taken away and the focus moves to the next field.
enum class EnterAction { MoveToNextField, PassOn };
EnterAction handleEnterKey(QWidget *focused);

// True for the Enter key as a typed carriage return (Return or keypad Enter,
// without Ctrl or Alt).
class QKeyEvent;
bool isCarriageReturn(const QKeyEvent *event);
