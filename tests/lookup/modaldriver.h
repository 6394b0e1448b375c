#pragma once
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <functional>

// Drives a modal loop from inside: `act` runs once the dialog is shown and
// active (after the dialog's own queued show steps); whatever `act` leaves
// open is cancelled afterwards, so a failing expectation never hangs a test.
template <typename Open>
auto whileModal(Open &&open, const std::function<void(QDialog &)> &act)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, [&timer, &act] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog) {   // not shown yet
            timer.start(5);
            return;
        }
        dialog->activateWindow();
        (void)QTest::qWaitForWindowActive(dialog);
        QCoreApplication::processEvents();
        if (!dialog->isVisible())
            return;   // the dialog closed itself on show
        act(*dialog);
        if (dialog->isVisible())
            dialog->reject();
    });
    timer.start();
    return open();
}

// Runs `step`, answering the first message box it opens with OK; returns
// that box's text (empty when none appeared).
inline QString answeringMessageBox(const std::function<void()> &step)
{
    QString text;
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&timer, &text] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            text = box->text();
            timer.stop();
            box->accept();
        }
    });
    timer.start();
    step();
    return text;
}

// A key typed into `w` as the user does: its window active, `w` focused.
inline void press(QWidget *w, Qt::Key key)
{
    w->window()->activateWindow();
    (void)QTest::qWaitForWindowActive(w->window());
    w->setFocus();
    QTest::keyClick(w, key);
}

template <typename W>
W *child(QWidget &parent, const char *name)
{
    auto *w = parent.findChild<W *>(QLatin1StringView(name));
    Q_ASSERT_X(w, "child", name);
    return w;
}
