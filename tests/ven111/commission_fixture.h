#pragma once
// A small host dataset for the VEN111 report whose figures are worked out by
// hand below. User ANA; period 01/03/2024 to 31/03/2024.
//
//  companies 1 (logo) and 101 (three-digit code) with sales parameters, 2
//  allowed but without them, 3 not allowed to ANA;
//  teams 10 and 20, ANA a user of both (sees every agent);
//  agents 1 and 3 in team 10, 2 in team 20, 4 in team 10;
//  price tables 11 (number 1), 12 (number 2), 13 (number 3).
//
//  order 100: agent 1, team 10, table 1, lines at 2 % and 3 %; movements
//             10/03 1000 at 2 %, 15/03 500 at 3 %, 05/04 200 at 2 % (outside)
//             -> billed 1700 per rate row; received 1000 / 500; commission 20 / 15
//  order 200: agent 2, team 20, table 2, 2.5 %; 31/03 00:00 800 (inside),
//             31/03 10:00 100 (outside), 20/03 debit 300
//             -> billed 600; received 500; commission 12.5
//  order 300: agent 3, team 10, table 1, 1 %; 05/03 400 -> received 400, commission 4
//  order 500: agent 4, team 10, table 3, 2 %; 12/03 credit 100 and debit 100
//             -> received 0, commission 0
//  order 600: company 2, agent 1, team 10, table 1, 2 %; 12/03 300
#include "testsupport/host_database.h"

#include <QDate>

namespace ven111test {

inline QDate periodStart() { return QDate(2024, 3, 1); }
inline QDate periodEnd() { return QDate(2024, 3, 31); }

void fillCommissions(testsupport::HostDatabase &hdb);
QByteArray logoBmp();

} // namespace ven111test
