#pragma once
#include <QString>
#include <exception>
#include <functional>
#include <utility>

class QObject;
class QWidget;

namespace ui {

// The silent abort: ends an event handler after it has shown its own message.
// The application hook never sees it.
class Abort : public std::exception {
public:
    const char *what() const noexcept override { return "Operation aborted"; }
};
[[noreturn]] void abort();

// The library's application object: owns the library's windows, holds the
// exception hook, and creates a QApplication when the process has none.
class Application {
public:
    using ExceptionHook = std::function<void(QObject *sender, const std::exception &error)>;

    static Application &instance();
    // Creates the QApplication if the process has none (remembered, so that
    // shutdown() destroys only what it created).
    void ensureGuiApplication();
    // Releases everything the library holds in Qt while Qt is complete: the
    // shutdown step (the plug-in's load-time objects), the hidden main window
    // with every window it owns, the lock-wait cursor hook, and the
    // QApplication when the library created it. Runs at LibExit, at unload,
    // and by itself when a host's QApplication is being destroyed first.
    // Nothing is left for the library's unload destructors. Idempotent.
    void shutdown();
    // What shutdown() releases before the windows go.
    void setShutdownStep(std::function<void()> step);
    // True when ensureGuiApplication() made the process's QApplication.
    bool ownsGuiApplication() const { return m_ownsGuiApplication; }

    // The parent of the library's top-level windows (hidden).
    QWidget *mainWindow();

    void setExceptionHook(ExceptionHook hook);
    void clearExceptionHook();
    bool hasExceptionHook() const;

    // What happens to an exception that escaped an event handler: Abort is
    // ignored; anything else goes to the hook, or, without a hook, to a plain
    // error box with the exception's message. Never throws.
    void handleException(QObject *sender, const std::exception &error) noexcept;
    void handleCurrentException(QObject *sender) noexcept;

private:
    Application();
    static void applicationEnding();

    ExceptionHook m_hook;
    std::function<void()> m_shutdownStep;
    bool m_ownsGuiApplication = false;
    bool m_watchingApplication = false;   // applicationEnding() is a post routine
    QWidget *m_mainWindow = nullptr;
};

// Runs an event handler so that no exception crosses Qt's event loop:
// every handler of the library's windows goes through it.
template <typename F>
void guarded(QObject *sender, F &&handler) noexcept
{
    try {
        std::forward<F>(handler)();
    } catch (...) {
        Application::instance().handleCurrentException(sender);
    }
}

// Text of any exception (db::Error, std::exception, Abort) as the user reads it.
QString exceptionMessage(const std::exception &error);

} // namespace ui
