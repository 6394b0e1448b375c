#include "exception_hook.h"

#include <ui/messagebox.h>

namespace plugin {

ui::Application::ExceptionHook libraryExceptionHook()
{
    // Until the error dialog is linked in: the plain error box.
    return [](QObject *, const std::exception &error) {
        ui::MessageBox::error(nullptr, ui::exceptionMessage(error));
    };
}

} // namespace plugin
