#pragma once
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

// What a modal window showed (text, icon and buttons for message boxes).
struct SeenBox {
    QString className, title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
};

// Drives modal loops from a test: every modal window that comes up is
// recorded and handed to the next queued action (which must close it); one
// without an action left is closed and recorded all the same. Header-only:
// the tests that use it link Qt Widgets and GoogleTest themselves.
class ModalScript {
public:
    using Action = std::function<void(QWidget *)>;

    ModalScript()
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start();
    }

    ModalScript &then(Action action)
    {
        m_actions.push_back(std::move(action));
        return *this;
    }
    // Clicks the message box button with this caption ("&Yes", "&No", "OK").
    ModalScript &click(const QString &caption)
    {
        return then([caption](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            ASSERT_TRUE(box) << "expected a message box";
            for (QAbstractButton *b : box->buttons())
                if (b->text() == caption)
                    return b->click();
            ADD_FAILURE() << "no button " << caption.toStdString();
            box->close();
        });
    }

    const std::vector<SeenBox> &seen() const { return m_seen; }
    QStringList texts() const
    {
        QStringList out;
        for (const SeenBox &b : m_seen)
            out << b.text;
        return out;
    }
    // Class names of the modal windows seen, in order.
    QStringList classNames() const
    {
        QStringList out;
        for (const SeenBox &b : m_seen)
            out << b.className;
        return out;
    }

private:
    void poll()
    {
        m_handled.removeIf([](const QPointer<QWidget> &w) { return !w || !w->isVisible(); });
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || m_handled.contains(modal))
            return;
        m_handled << modal;
        SeenBox seen{QString::fromLatin1(modal->metaObject()->className()), modal->windowTitle(), {}, {}, {}};
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            seen.text = box->text();
            seen.icon = box->icon();
            for (QAbstractButton *b : box->buttons())
                seen.buttons << b->text();
        }
        m_seen.push_back(seen);
        QPointer<QWidget> target(modal);
        Action action = m_next < m_actions.size() ? m_actions[m_next++] : Action();
        // Outside the timer's slot, so that the action may open modal loops.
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
    std::vector<SeenBox> m_seen;
};
