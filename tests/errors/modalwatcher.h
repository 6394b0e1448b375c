#pragma once
#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <vector>

// Drives modal loops from a test: every modal window that comes up is handed
// to the next queued action (which must close it); windows without an action
// left are closed and counted as unexpected.
class ModalWatcher {
public:
    using Action = std::function<void(QWidget *)>;

    ModalWatcher()
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start();
    }

    void then(Action action) { m_actions.push_back(std::move(action)); }

    // Class names of the modal windows seen, in order.
    const QStringList &seen() const { return m_seen; }

private:
    void poll()
    {
        m_handled.removeIf([](const QPointer<QWidget> &w) { return !w || !w->isVisible(); });
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || m_handled.contains(modal))
            return;
        m_handled << modal;
        m_seen << QString::fromLatin1(modal->metaObject()->className());
        QPointer<QWidget> target(modal);
        // Run outside the timer's slot so that the action may open modal loops.
        Action action = m_next < m_actions.size() ? m_actions[m_next++] : Action();
        QTimer::singleShot(0, &m_timer, [this, target, action] {
            if (!target)
                return;
            if (action)
                action(target);
            else
                target->close();
            // The action has closed it: a reused dialog shown again is a new showing.
            m_handled.removeAll(target);
        });
    }

    QTimer m_timer;
    std::vector<Action> m_actions;
    size_t m_next = 0;
    QList<QPointer<QWidget>> m_handled;
    QStringList m_seen;
};
