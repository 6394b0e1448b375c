#pragma once
#include <QLocale>
#include <QString>
#include <QVariant>

namespace report {

// Display format masks with sections "positive;negative;zero": '0' a digit
// always shown, '#' a digit shown when significant, ',' anywhere before the
// decimal point turns thousands grouping on, '.' the decimal point, anything
// else (quoted or not) literal. Separators come from the locale (pt_BR:
// "1.234,50"). Rounding is half away from zero on the decimal value.
QString formatNumber(double value, const QString &mask, const QLocale &locale);

// Text of a field value under an element's format: numbers through the mask
// (or plain locale text without one), dates through a Qt date pattern
// (default "dd/MM/yyyy", with " hh:mm:ss" when there is a time), texts as they
// are whatever the mask, null as nothing.
QString formatValue(const QVariant &value, const QString &format, const QLocale &locale);

} // namespace report
