#include "ui/lockwaitcursor.h"

#include <db/lock_wait.h>

#include <QCursor>
#include <QGuiApplication>
#include <QThread>

namespace ui {

namespace {

void showWaitCursor(bool waiting)
{
    // Cursors belong to the GUI thread; a statement of another thread waits unseen.
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!app || QThread::currentThread() != app->thread())
        return;
    // The platform applies an override cursor at once, without the event loop.
    if (waiting)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    else
        QGuiApplication::restoreOverrideCursor();
}

} // namespace

void installLockWaitCursor() { db::setLockWaitHook(showWaitCursor); }
void removeLockWaitCursor() { db::setLockWaitHook(nullptr); }

} // namespace ui
