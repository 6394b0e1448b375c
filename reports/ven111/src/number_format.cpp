/*
 * Writes numbers through one Brazilian QLocale, built at the first call and reused.
 */
#include "ven111/number_format.h"

#include <QLocale>

namespace ven111 {

QString formatNumber(double value, int decimals)
{
    static const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    return brazil.toString(value, 'f', decimals);
}

} // namespace ven111
