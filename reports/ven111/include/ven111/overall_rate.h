#pragma once
#include <QString>

namespace ven111 {

// Commission over received value in percent, rounded to two decimals with
// halves away from zero, "#,##0.00" with Brazilian separators. Empty when
// nothing was received: the rate has no value then.
QString formatOverallRate(double commission, double received);

// Rounds to two decimals, halves away from zero, after dropping the binary
// noise of the division (1.2345 must not become 1.23449999...).
double roundRate(double percent);

} // namespace ven111
