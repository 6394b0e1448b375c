#include "lookup/keyrouting.h"
#include <QAction>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace lookup {

namespace {

bool isEnter(const QKeyEvent *key)
{
    const auto mods = key->modifiers() & ~Qt::KeypadModifier;
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        && mods == Qt::NoModifier;
}

class EnterRouter : public QObject {
public:
    EnterRouter(QAction *action, QObject *parent) : QObject(parent), m_action(action) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const auto type = event->type();
        if ((type == QEvent::ShortcutOverride || type == QEvent::KeyPress)
            && isEnter(static_cast<QKeyEvent *>(event))) {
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
        if (!action) {
            auto *separator = new QAction(owner);
            separator->setSeparator(true);
            owner->addAction(separator);
            continue;
        }
        const QList<QKeySequence> keys = action->shortcuts();
        if (keys.size() == 1 && keys.first() == QKeySequence(Qt::Key_Return))
            action->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
        owner->addAction(action);
    }
}

void routeEnter(QAction *action, const QList<QWidget *> &widgets)
{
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
