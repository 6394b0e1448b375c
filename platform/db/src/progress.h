#pragma once
#include "db/error.h"
#include <chrono>

namespace db {

inline constexpr std::chrono::milliseconds kProgressInterval{50};

// A connection's calls of the statement-progress hook: at most one per
// interval, however often the backend asks.
class StatementProgress {
public:
    // False when the hook asks to stop the running statement.
    bool mayGoOn();
    // Throws when called from inside the hook: the connection is busy with
    // the statement the hook interrupted (SQLite forbids using it then).
    void refuseNestedStatement() const;

private:
    std::chrono::steady_clock::time_point m_last = std::chrono::steady_clock::now();
    bool m_insideHook = false;
};

// The error of a statement stopped at the user's request (ORA-01013).
Error cancelledByUser();

} // namespace db
