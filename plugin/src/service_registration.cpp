// The outside services' interfaces and types register when the library is
// loaded, before the host calls any export. Registration reads nothing outside
// the library and opens no connection; nothing here may keep the library from
// loading.
#include "registration.h"

__attribute__((constructor)) static void registerServices()
{
    try {
        services::registerModules();
    } catch (...) {
        // Only memory exhaustion can get here; the library loads without the contracts.
    }
}
