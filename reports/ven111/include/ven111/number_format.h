#pragma once
#include <QString>

namespace ven111 {

// A number with thousands separators and a fixed number of decimals in the
// Brazilian notation ("1.234,50", "-0,13"): the report's regional settings.
QString formatNumber(double value, int decimals);

} // namespace ven111
