#include "ui/application.h"

#include "ui/languagedispatcher.h"
#include "ui/lockwaitcursor.h"
#include "ui/messagebox.h"
#include "ui/qttranslations.h"

#include <QApplication>
#include <QWidget>

#include <stdexcept>

namespace ui {

void abort()
{
    throw Abort();
}

Application &Application::instance()
{
    static Application application;
    return application;
}

Application::Application() = default;

void Application::ensureGuiApplication()
{
    installLockWaitCursor();
    if (QCoreApplication::instance())
        return;
    // QApplication keeps references to argc and argv for its whole life.
    static int argc = 1;
    static char name[] = "norda";
    static char *argv[] = {name, nullptr};
    new QApplication(argc, argv);
    m_ownsGuiApplication = true;
    followQtTranslations(LanguageDispatcher::instance().activeLanguage());
}

void Application::shutdown()
{
    // A QApplication being destroyed has already called its post routines;
    // one that lives on must not call code of an unloaded library.
    if (m_watchingApplication && QCoreApplication::instance())
        qRemovePostRoutine(applicationEnding);
    m_watchingApplication = false;
    if (m_shutdownStep)
        std::exchange(m_shutdownStep, nullptr)();
    removeLockWaitCursor();   // the hook is code of this library
    delete m_mainWindow;
    m_mainWindow = nullptr;
    m_hook = nullptr;
    if (m_ownsGuiApplication) {
        delete QCoreApplication::instance();
        m_ownsGuiApplication = false;
    }
}

void Application::setShutdownStep(std::function<void()> step)
{
    m_shutdownStep = std::move(step);
}

// A host that destroys its QApplication without LibExit: the library's
// windows go first, while QApplication is still whole (its destructor calls
// the post routines before it takes anything down).
void Application::applicationEnding()
{
    Application &application = instance();
    application.m_watchingApplication = false;
    application.m_ownsGuiApplication = false;   // it is being destroyed already
    application.shutdown();
}

QWidget *Application::mainWindow()
{
    if (!m_mainWindow) {
        ensureGuiApplication();
        m_mainWindow = new QWidget();
        m_mainWindow->setObjectName(QStringLiteral("Application"));
        if (!m_watchingApplication) {
            qAddPostRoutine(applicationEnding);
            m_watchingApplication = true;
        }
    }
    return m_mainWindow;
}

void Application::setExceptionHook(ExceptionHook hook)
{
    m_hook = std::move(hook);
}

void Application::clearExceptionHook()
{
    m_hook = nullptr;
}

bool Application::hasExceptionHook() const
{
    return static_cast<bool>(m_hook);
}

void Application::handleException(QObject *sender, const std::exception &error) noexcept
{
    if (dynamic_cast<const Abort *>(&error))
        return;
    try {
        if (m_hook) {
            m_hook(sender, error);
            return;
        }
        MessageBox::error(nullptr, exceptionMessage(error));
    } catch (...) {
        // The hook itself failed: the default box still tells the user what went wrong.
        try {
            MessageBox::error(nullptr, exceptionMessage(error));
        } catch (...) {
        }
    }
}

void Application::handleCurrentException(QObject *sender) noexcept
{
    try {
        throw;
    } catch (const std::exception &error) {
        handleException(sender, error);
    } catch (...) {
        handleException(sender, std::runtime_error("Unknown error"));
    }
}

QString exceptionMessage(const std::exception &error)
{
    // The database layer's errors carry their text as UTF-8 in what().
    return QString::fromUtf8(error.what());
}

} // namespace ui
