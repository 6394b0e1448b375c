#pragma once
#include <exception>

// SIGINT and SIGTERM stop a run: the running statement is cancelled through
// the database layer's progress hook, the report stops at its next page, the
// file being written is discarded, and the tool exits with 128 + the signal's
// number. A second signal ends the process at once, as without the handler.
void installInterruption();
// The signal that asked to stop, or 0.
int interruptingSignal();

class Interrupted : public std::exception {
public:
    const char *what() const noexcept override { return "interrupted"; }
};
// Throws Interrupted once a signal asked to stop.
void stopIfInterrupted();
