#include "library.h"

#include "loadtime_objects.h"

#include <ui/application.h>

namespace plugin {

Library &Library::instance()
{
    static Library library;
    return library;
}

void Library::ensureStarted()
{
    if (m_started)
        return;
    ui::Application &application = ui::Application::instance();
    application.ensureGuiApplication();
    QWidget *owner = application.mainWindow();
    m_started = true;   // a failing creation still leaves the others releasable
    // A host that destroys its QApplication without LibExit takes these with it.
    application.setShutdownStep([this] { releaseLoadTimeObjects(); });
    for (const LoadTimeObject &object : loadTimeObjects())
        object.create(owner);
    // The short date format needs no setting: the library's is fixed
    // (ui::shortDatePattern) and never the host's.
}

void Library::release()
{
    releaseLoadTimeObjects();
    ui::Application::instance().shutdown();
}

void Library::releaseLoadTimeObjects()
{
    if (!m_started)
        return;
    for (const LoadTimeObject &object : loadTimeObjects())
        delete object.take();
    m_started = false;
}

} // namespace plugin
