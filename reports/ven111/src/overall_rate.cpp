#include "ven111/overall_rate.h"
#include "ven111/number_format.h"

#include <cmath>

namespace ven111 {

double roundRate(double percent)
{
    // Twelve significant digits are far beyond what a rate carries and far
    // above the error of one division, so the decimal value is recovered.
    const double cents = QString::number(percent * 100.0, 'g', 12).toDouble();
    return std::round(cents) / 100.0;   // std::round: halves away from zero
}

QString formatOverallRate(double commission, double received)
{
    if (received == 0.0)
        return {};
    return formatNumber(roundRate(commission / received * 100.0), 2);
}

} // namespace ven111
