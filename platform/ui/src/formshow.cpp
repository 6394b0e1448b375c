/*
 * Lets a show handler run once per showing, whichever of exec() and setVisible() comes first;
 * hiding the window arms it again.
 */
#include "ui/formshow.h"

#include "ui/application.h"

#include <QWidget>

namespace ui {

FormShowGate::FormShowGate(QWidget *window, std::function<void()> handler)
    : m_window(window), m_handler(std::move(handler))
{
}

void FormShowGate::run()
{
    if (m_ranForThisShowing)
        return;
    // Set before the call, so a handler that shows the window itself is not started again.
    m_ranForThisShowing = true;
    try {
        m_handler();
    } catch (...) {
        m_ranForThisShowing = false;
        throw;
    }
}

bool FormShowGate::mayBecomeVisible(bool visible) noexcept
{
    if (!visible) {
        m_ranForThisShowing = false;
        return true;
    }
    if (m_window->isVisible() || m_ranForThisShowing)
        return true;
    // Stays false when the handler throws, which keeps the window hidden.
    bool prepared = false;
    guarded(m_window, [&] {
        run();
        prepared = true;
    });
    return prepared;
}

} // namespace ui
