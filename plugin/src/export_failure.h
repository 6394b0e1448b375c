#pragma once
#include <exception>

namespace plugin {

// What the host sees when an export fails (no C++ exception may cross the C
// boundary): one line "ven111: <export>: <message>" on stderr, then the
// library's error box with the message when a GUI can be shown. The silent
// abort is not reported. Never throws.
void reportExportFailure(const char *exportName, std::exception_ptr failure) noexcept;

// Runs an export's steps after start-up; every failure is reported, none
// leaves the function.
template <typename Steps>
void runExport(const char *exportName, bool startUp, Steps &&steps) noexcept;

} // namespace plugin

#include "library.h"

template <typename Steps>
void plugin::runExport(const char *exportName, bool startUp, Steps &&steps) noexcept
{
    try {
        if (startUp)
            Library::instance().ensureStarted();
        steps();
    } catch (...) {
        reportExportFailure(exportName, std::current_exception());
    }
}
