#pragma once
#include <QByteArray>

namespace testsupport {
class HostDatabase;
}

// A small host dataset whose report figures are worked out by hand in
// example_rows.cpp. The connection's user is ANA.
//  - companies 1 (logo), 2 (accented name, no sales parameters), 3 (not
//    allowed to ANA), 101 (three-digit code);
//  - teams 10 and 7 of ANA (10: every agent; 7: only her own entity, agent 3),
//    team 20 without her;
//  - orders 1000 (agent 1, rates 2 and 3, half paid) and 2000 (agent 2) of
//    company 1, 3000 of company 2, 4000 of company 101 (received nets to 0);
//  - the report period is 01/04/2026 to 30/04/2026.
namespace example {

void fill(testsupport::HostDatabase &hdb);
QByteArray logo();

} // namespace example
