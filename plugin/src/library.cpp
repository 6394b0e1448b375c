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
    for (const LoadTimeObject &object : loadTimeObjects())
        object.create(owner);
    // The short date format needs no setting: the library's is fixed
    // (ui::shortDatePattern) and never the host's.
}

void Library::release()
{
    if (!m_started)
        return;
    for (const LoadTimeObject &object : loadTimeObjects())
        delete object.take();
    m_started = false;
}

void Library::unload()
{
    release();
    ui::Application::instance().shutdown();
}

} // namespace plugin
