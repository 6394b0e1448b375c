/*
 * Gives lookup forms their context menus and turns Enter in search widgets into an action. Menus
 * are made of the actions added to a widget, while Enter is caught earlier by an event filter on
 * each listed widget. installLookupMenus joins both, so the panel's search answers to its menu and
 * to Enter.
 */
#include "lookup/keyrouting.h"
#include <QAction>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>
#include <ui/enterkeys.h>

namespace lookup {

namespace {

class EnterRouter : public QObject {
public:
    EnterRouter(QAction *action, QObject *parent) : QObject(parent), m_action(action) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const auto type = event->type();
        // Accepting ShortcutOverride makes Qt send the key on as a KeyPress instead of firing a
        // shortcut. The action triggers on that second event alone, so one press searches once,
        // and returning true keeps Enter from the dialog's default button.
        if ((type == QEvent::ShortcutOverride || type == QEvent::KeyPress)
            && ui::isEnterKey(static_cast<QKeyEvent *>(event))) {
            event->accept();
            if (type == QEvent::KeyPress && m_action)
                m_action->trigger();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QAction> m_action;
};

} // namespace

void attachContextMenu(QWidget *owner, const QList<QAction *> &actions)
{
    owner->setContextMenuPolicy(Qt::ActionsContextMenu);
    for (QAction *action : actions) {
        // A null entry in the list stands for a separator.
        if (!action) {
            auto *separator = new QAction(owner);
            separator->setSeparator(true);
            owner->addAction(separator);
            continue;
        }
        ui::answerBothEnterKeys(action);
        owner->addAction(action);
    }
}

void routeEnter(QAction *action, const QList<QWidget *> &widgets)
{
    // Each filter is a child of its widget and goes away with it.
    for (QWidget *w : widgets)
        w->installEventFilter(new EnterRouter(action, w));
}

void installLookupMenus(QWidget *form, QWidget *grid, const LookupMenus &menus,
                        QWidget *panelMenuOwner, const QList<QWidget *> &enterSearches)
{
    attachContextMenu(form, {menus.search, nullptr, menus.ok, menus.cancel});
    attachContextMenu(grid, {menus.search, nullptr, menus.ok, menus.cancel});
    attachContextMenu(panelMenuOwner, {menus.panelSearch});
    routeEnter(menus.panelSearch, enterSearches);
}

} // namespace lookup
