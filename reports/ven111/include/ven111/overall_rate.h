#pragma once
#include <QLocale>
#include <QString>

namespace ven111 {

// Commission over received value in percent, rounded to two decimals with
// halves away from zero and written "#,##0.00" in the locale's notation.
// Empty when nothing was received: the rate has no value then.
QString formatOverallRate(double commission, double received, const QLocale &locale);

} // namespace ven111
