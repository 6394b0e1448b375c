/*
 * Runs a control's check and exit handler when the focus leaves it. Both functions live in one
 * child object of the control, found by its name, which also filters the control's events unless
 * the control raises its own exit. An exception from them goes through guarded(), except while
 * leaveFocus() has set s_captured: then it is stored there and rethrown once the focus is back on
 * the control.
 */
#include "ui/focusexit.h"

#include "ui/application.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QPointer>
#include <QWidget>

#include <exception>

namespace ui {

namespace {

const char ownExitProperty[] = "norda_raisesOwnExitEvent";
const char handlerName[] = "norda_exitHandler";

// Set while leaveFocus() runs: where the exit handler's exception goes.
std::exception_ptr *s_captured = nullptr;

class ExitHandler : public QObject {
public:
    explicit ExitHandler(QWidget *control) : QObject(control)
    {
        setObjectName(QString::fromLatin1(handlerName));
        // Covers a control marked before this object exists; setRaisesOwnExitEvent() removes the
        // filter when the mark comes later.
        if (!control->property(ownExitProperty).toBool())
            control->installEventFilter(this);
    }

    std::function<void()> check;     // the control's own validation, first
    std::function<void()> handler;   // the window's exit handler

    void run(QWidget *control)
    {
        const auto steps = [this] {
            // A check that throws keeps the window's handler from running on a refused value.
            if (check)
                check();
            if (handler)
                handler();
        };
        // Exceptions must not travel through Qt's event delivery, so this one waits in s_captured
        // until leaveFocus() has control again.
        if (s_captured) {
            try {
                steps();
            } catch (...) {
                *s_captured = std::current_exception();
            }
            return;
        }
        guarded(control, steps);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FocusOut) {
            // Switching windows or opening a menu is not leaving the control.
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                run(static_cast<QWidget *>(watched));
        }
        return false;
    }

};

ExitHandler *exitHandlerOf(QWidget *control)
{
    return control->findChild<ExitHandler *>(QString::fromLatin1(handlerName),
                                             Qt::FindDirectChildrenOnly);
}

ExitHandler &ensureExitHandler(QWidget *control)
{
    ExitHandler *existing = exitHandlerOf(control);
    return existing ? *existing : *new ExitHandler(control);
}

} // namespace

void setExitHandler(QWidget *control, std::function<void()> handler)
{
    ensureExitHandler(control).handler = std::move(handler);
}

void setExitCheck(QWidget *control, std::function<void()> check)
{
    ensureExitHandler(control).check = std::move(check);
}

void setRaisesOwnExitEvent(QWidget *control)
{
    control->setProperty(ownExitProperty, true);
    if (ExitHandler *handler = exitHandlerOf(control))
        control->removeEventFilter(handler);
}

void raiseExitEvent(QWidget *control)
{
    if (ExitHandler *handler = exitHandlerOf(control))
        handler->run(control);
}

void leaveFocus(QWidget *window)
{
    QPointer<QWidget> control = window->focusWidget();
    if (!control || control == window)
        return;

    std::exception_ptr captured;
    // The previous target is kept so that a leaveFocus() called from within an exit handler gives
    // it back to the outer call.
    std::exception_ptr *outer = s_captured;
    s_captured = &captured;
    if (window->isActiveWindow()) {
        window->setFocus(Qt::OtherFocusReason);
    } else {
        // An inactive window gets no focus events: deliver the exit directly.
        QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
        QCoreApplication::sendEvent(control, &out);
        window->setFocus(Qt::OtherFocusReason);
    }
    s_captured = outer;

    if (captured) {
        // The QPointer is null if the handler destroyed the control; the exception still goes to
        // the caller.
        if (control)
            control->setFocus(Qt::OtherFocusReason);
        std::rethrow_exception(captured);
    }
}

} // namespace ui
