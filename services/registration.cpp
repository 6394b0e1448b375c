/*
 * A call_once guard makes concurrent callers wait until the whole table is registered.
 */
#include "registration.h"

#include <mutex>

namespace services {

void registerModules()
{
    static std::once_flag once;
    std::call_once(once, [] {
        for (const Module &module : modules())
            soap::registerModule(module.contract());
    });
}

} // namespace services
