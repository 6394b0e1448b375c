#pragma once
#include <QString>
#include <QtGlobal>
#include <optional>
#include <vector>

namespace hostdb {

// What the host's packages keep per database session (Oracle package state):
// one per connection, shared by the routines registered on it and freed when
// the connection closes.
struct SessionState {
    QString user;                        // upper case, as Oracle's USER
    std::optional<double> company;       // NORDA.PKG_NORDA current company
    bool nlsParametersSet = false;
    std::vector<qint64> recordedInconsistencies;   // pending rows copied to the work table
};

} // namespace hostdb
