#pragma once
#include <functional>

class QWidget;

namespace ui {

// The show handler of a window ("form show"): runs once per showing, just
// before the window appears. Restoring a minimised window is not a new
// showing (Qt sends it a show event all the same, which is why the handler
// does not hang on showEvent). When the handler fails the window stays
// hidden: exec() passes the failure on to its caller, a plain show() reports
// it through the application hook.
//
// A window keeps one gate and routes two calls through it:
//     int exec() override { gate.run(); return QDialog::exec(); }
//     void setVisible(bool v) override { if (gate.mayBecomeVisible(v)) QDialog::setVisible(v); }
class FormShowGate {
public:
    FormShowGate(QWidget *window, std::function<void()> handler);

    // Runs the handler unless it ran for the current showing; its exception
    // (the silent abort included) passes on, and the next call runs it again.
    void run();
    // From setVisible(): false when the window must stay hidden.
    bool mayBecomeVisible(bool visible) noexcept;

private:
    QWidget *m_window;
    std::function<void()> m_handler;
    bool m_ranForThisShowing = false;
};

} // namespace ui
