/*
 * Moves the library's database object onto the host's connection and takes over the session's
 * parameters and language. The handle is adopted twice: first to read the session parameters, then
 * again once the parameter list has been replaced. The data module must exist before the call.
 */
#include "session_handover.h"

#include "exception_hook.h"

#include <data/datamodule_library.h>
#include <data/format_settings.h>
#include <data/session_parameters.h>
#include <db/database.h>
#include <ui/application.h>
#include <ui/languagedispatcher.h>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace plugin {

void dbSync(db::Connection *hostHandle)
{
    ui::Application &application = ui::Application::instance();
    application.mainWindow();
    application.setExceptionHook(libraryExceptionHook());

    if (!DataModule_Library)
        throw std::runtime_error("DBSync: the data module does not exist");
    db::Database &database = *DataModule_Library->Database1;
    database.closeDataSets();
    database.close();

    database.adoptHandle(hostHandle);
    const QString parameters = LerParametrosSessao();
    // The list cannot change while a handle is held.
    database.detachHandle();
    database.setParams(data::splitParameterLines(parameters));
    database.adoptHandle(hostHandle);

    // Read only now, since LANGUAGE is looked up in the parameters just set. A value that does not
    // parse as an integer gives Portuguese.
    const int language =
        data::FormatSettings::parseInteger(database.param(u"LANGUAGE"_s)).value_or(ui::LanguageDispatcher::Portuguese);
    DataModule_Library->siLangDispatcher_Main->setActiveLanguage(language);
}

} // namespace plugin
