#pragma once
// The service modules of the library and their registration at load.

#include <soap/modulecontract.h>

#include <span>

namespace services {

struct Module {
    const char *name;
    const soap::ModuleContract &(*contract)();
};

// Every module, in registration order.
std::span<const Module> modules();

// Registers every module with the process's registries, in order, once;
// later calls do nothing. Reads nothing outside the process.
void registerModules();

} // namespace services
