#include "interruption.h"

#include "db/progress.h"

#include <csignal>

namespace {

volatile std::sig_atomic_t g_signal = 0;

// Only the flag: everything else happens on the main thread at its next check.
extern "C" void onStopSignal(int signal)
{
    g_signal = signal;
}

} // namespace

void installInterruption()
{
    struct sigaction action = {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    db::setStatementProgressHook([] { return g_signal == 0; });
}

int interruptingSignal()
{
    return g_signal;
}

void stopIfInterrupted()
{
    if (g_signal != 0)
        throw Interrupted();
}
