#pragma once
#include <QLocale>
#include <QString>

#include <optional>

namespace ven111 {

// Commission over received value in percent, rounded to two decimals with
// halves away from zero and written "#,##0.00" in the locale's notation.
// Empty when nothing was received: the rate has no value then.
QString formatOverallRate(double commission, double received, const QLocale &locale);
// The same rate as a number (the value the report prints); none when nothing
// was received.
std::optional<double> overallRate(double commission, double received);

} // namespace ven111
