#include "ven111/overall_rate.h"

#include "report/numberformat.h"

namespace ven111 {

QString formatOverallRate(double commission, double received, const QLocale &locale)
{
    if (received == 0.0)
        return {};
    // The mask rounds on the decimal value, halves away from zero.
    return report::formatNumber(commission / received * 100.0, QStringLiteral("#,##0.00"), locale);
}

std::optional<double> overallRate(double commission, double received)
{
    if (received == 0.0)
        return std::nullopt;
    // Rounded as printed, so a sheet and the report show the same figure.
    return formatOverallRate(commission, received, QLocale::c()).remove(u',').toDouble();
}

} // namespace ven111
