#pragma once
#include "ui/application.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QString>

class QDialog;
class QLabel;
class QWidget;

namespace ui {

// The user stopped a long task: a silent abort (the application hook ignores
// it), thrown once the task's statement or page has stopped.
class Cancelled : public Abort {
public:
    const char *what() const noexcept override { return "Operation cancelled by the user"; }
};

// A long task on the GUI thread, such as a report's statements and pages.
// While it lives:
//  - the wait cursor shows, at once;
//  - after a moment a small application-modal window over `owner` shows the
//    step ("Consultando o banco de dados...", "Gerando página 3...") and a
//    "Cancelar" button; Esc or closing it does the same;
//  - the database layer's statements pump the event loop about every 50 ms
//    (the windows repaint) and stop with ORA-01013 once the user cancels;
//    step() pumps too. The modal window keeps input from every other window,
//    so nothing else starts a statement meanwhile.
// The work runs on this thread because the connection, the queries and the
// report belong to it (and the host's connection to the host's thread).
class LongTask {
public:
    LongTask(QWidget *owner, const QString &step);
    ~LongTask();
    LongTask(const LongTask &) = delete;
    LongTask &operator=(const LongTask &) = delete;

    // Shows the step and pumps events; throws Cancelled once cancelled.
    void step(const QString &text);
    bool cancelled() const { return m_cancelled; }
    void cancel() { m_cancelled = true; }

    // Runs the work; after a cancel, whatever it throws (the stopped
    // statement's ORA-01013) leaves as Cancelled.
    template <typename Work>
    void run(Work &&work);

    // The window while it is shown (tests, screenshots); null before.
    QDialog *window() const { return m_window; }

    // The step texts in the active language.
    static QString queryingText();
    static QString pageText(int page);

    // The innermost running task, or null.
    static LongTask *current();

private:
    void pump();
    void showWindow();
    static bool statementProgress();

    QPointer<QWidget> m_owner;
    QString m_step;
    QElapsedTimer m_clock;
    QPointer<QDialog> m_window;
    QLabel *m_stepLabel = nullptr;
    LongTask *m_outer = nullptr;
    bool m_cancelled = false;
};

template <typename Work>
void LongTask::run(Work &&work)
{
    try {
        work();
    } catch (...) {
        if (m_cancelled)
            throw Cancelled();
        throw;
    }
    if (m_cancelled)
        throw Cancelled();
}

} // namespace ui
