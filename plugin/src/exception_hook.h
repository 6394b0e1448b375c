#pragma once
#include <ui/application.h>

namespace plugin {

// The hook that DBSync installs for exceptions escaping the library's event
// handlers: the error dialog's Translate.
ui::Application::ExceptionHook libraryExceptionHook();

} // namespace plugin
