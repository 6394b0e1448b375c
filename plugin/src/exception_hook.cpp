/*
 * Supplies the handler for exceptions: the error dialog translates them where the build includes
 * it and it exists, and a plain box shows them otherwise.
 */
#include "exception_hook.h"

#include <ui/messagebox.h>

#ifdef NORDA_PLUGIN_WITH_ERRORS
#include <errors/tf_erro.h>
#endif

namespace plugin {

ui::Application::ExceptionHook libraryExceptionHook()
{
    return [](QObject *sender, const std::exception &error) {
#ifdef NORDA_PLUGIN_WITH_ERRORS
        // Read at each exception, because the dialog can come and go after the hook is installed.
        if (F_Erro) {
            F_Erro->Translate(sender, error);
            return;
        }
#endif
        // Without the error dialog: the plain error box.
        (void)sender;
        ui::MessageBox::error(nullptr, ui::exceptionMessage(error));
    };
}

} // namespace plugin
