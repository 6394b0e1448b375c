#include "ui/keypreview.h"

#include "ui/application.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace ui {

KeyPreview::KeyPreview(QWidget *window, Handler handler)
    : QObject(window), m_window(window), m_handler(std::move(handler))
{
    // Key events go to the focused control first; only the application sees
    // them before it does.
    qApp->installEventFilter(this);
}

KeyPreview::~KeyPreview()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

bool KeyPreview::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    // An unhandled key travels up to the parents: preview it once, at the control.
    QWidget *focused = m_window->focusWidget() ? m_window->focusWidget() : m_window;
    if (widget != focused || widget->window() != m_window)
        return false;
    bool consumed = false;
    guarded(widget, [&] { consumed = m_handler(widget, static_cast<QKeyEvent *>(event)); });
    return consumed;
}

} // namespace ui
