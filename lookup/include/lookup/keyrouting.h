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

// The menus of a lookup window: search (F3), a separator, OK (Enter) and
// cancel (Esc) on the form and its grid; the search panel's own search on
// Enter, owned by `panelMenuOwner` and taken first in `enterSearches`.
struct LookupMenus {
    QAction *search;
    QAction *ok;
    QAction *cancel;
    QAction *panelSearch;
};
void installLookupMenus(QWidget *form, QWidget *grid, const LookupMenus &menus,
                        QWidget *panelMenuOwner, const QList<QWidget *> &enterSearches);

} // namespace lookup
