#pragma once

namespace reportframe {

// Registers the layer's resources (language tables); resources of a static
// library register only when named from its code. Safe to call often.
void initResources();

} // namespace reportframe
