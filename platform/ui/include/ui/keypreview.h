#pragma once
#include <QObject>

#include <functional>

class QKeyEvent;
class QWidget;

namespace ui {

// Window-level key preview: the window sees each key press of its controls
// before the focused control does. The handler returns true to keep the key
// from the control. It runs through ui::guarded.
class KeyPreview : public QObject {
public:
    using Handler = std::function<bool(QWidget *focused, QKeyEvent *event)>;

    // Becomes a child of the window.
    KeyPreview(QWidget *window, Handler handler);
    ~KeyPreview() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_window;
    Handler m_handler;
};

} // namespace ui
