#pragma once

class QAction;
class QKeyEvent;

namespace ui {

// Return and the keypad's Enter are one key to the user: wherever Enter
// has a meaning, both must carry it.

// True for either key, with no modifier other than the keypad's.
bool isEnterKey(const QKeyEvent *event);

// An action whose shortcut is Return answers the keypad's Enter as well.
void answerBothEnterKeys(QAction *action);

} // namespace ui
