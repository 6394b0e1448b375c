/*
 * Registers the embedded language tables once per process; Q_INIT_RESOURCE must stand outside any
 * namespace.
 */
#include "resources.h"

#include <QtGlobal>

static void initReportFrameResources()
{
    Q_INIT_RESOURCE(norda_reportframe);
}

namespace reportframe {

void initResources()
{
    static const bool done = (initReportFrameResources(), true);
    (void)done;
}

} // namespace reportframe
