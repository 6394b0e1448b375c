/*
 * Centres a window on the screen with the mouse pointer each time the program shows it. The event
 * filter that does this is a child of the window and lives as long as it does.
 */
#include "ui/screencentre.h"

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace ui {

namespace {

class ScreenCentre : public QObject {
public:
    explicit ScreenCentre(QWidget *window) : QObject(window), m_window(window) { window->installEventFilter(this); }

    // Spontaneous show events come from the window system, as when a minimised window is restored;
    // skipping them leaves the window where the user put it.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The show event comes before the window is mapped: it opens in place.
        if (watched == m_window && event->type() == QEvent::Show && !event->spontaneous()) {
            centre();
            m_window->setAttribute(Qt::WA_KeyboardFocusChange);
        }
        return false;
    }

private:
    void centre()
    {
        const QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        if (!screen)
            return;
        // The frame counts, not just the contents: an 800 x 600 frame in an available area of 1920
        // x 1040 at (0, 0) goes to (560, 220).
        QRect frame = m_window->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        m_window->move(frame.topLeft());
    }

    QWidget *m_window;
};

} // namespace

void centreOnEachShow(QWidget *window)
{
    new ScreenCentre(window);
}

} // namespace ui
