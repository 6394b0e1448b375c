#pragma once
#include <QList>

class QAction;
class QWidget;

namespace lookup {

// Makes `actions` the context menu of `owner` (a null entry is a separator)
// and lets their shortcuts act on it, with the shortcut context each action
// carries. An action on Return also answers the keypad's Enter.
void attachContextMenu(QWidget *owner, const QList<QAction *> &actions);

// Enter typed in any of `widgets` triggers `action` and nothing else: it is
// taken before the window's shortcuts (so the window's own Enter action does
// not fire there) and never reaches the widget as a key press.
void routeEnter(QAction *action, const QList<QWidget *> &widgets);

} // namespace lookup
