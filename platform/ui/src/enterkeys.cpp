/*
 * Treats Return and the keypad's Enter alike, in key events and in shortcuts.
 */
#include "ui/enterkeys.h"

#include <QAction>
#include <QKeyEvent>

namespace ui {

bool isEnterKey(const QKeyEvent *event)
{
    // Qt flags keypad keys with KeypadModifier; Shift or Ctrl still makes the test fail.
    const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
    return (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && modifiers == Qt::NoModifier;
}

void answerBothEnterKeys(QAction *action)
{
    QList<QKeySequence> keys = action->shortcuts();
    // A repeated call adds nothing, as Enter is then already listed.
    if (!keys.contains(QKeySequence(Qt::Key_Return)) || keys.contains(QKeySequence(Qt::Key_Enter)))
        return;
    keys << QKeySequence(Qt::Key_Enter);
    action->setShortcuts(keys);
}

} // namespace ui
