#pragma once
// Records with every field assigned, built from the type tables alone, for
// tests that run over every registered class.

#include <soap/remotable.h>

#include <memory>

namespace testing_soap {

// A record of the type with every field assigned a value that differs from
// its default (nested records filled down to the given depth, arrays with
// two items).
std::unique_ptr<soap::Remotable> filledRecord(const soap::TypeInfo &type, int depth = 2);

// A value of the type as filledRecord assigns it.
soap::Value sampleValue(const soap::TypeInfo &type, int depth);

} // namespace testing_soap
