/*
 * Refuses a period with a missing or reversed date; equal dates pass as a single day.
 */
#include "ven111/filters.h"

namespace ven111 {

void checkDates(const QDate &from, const QDate &to)
{
    if (!from.isValid() || !to.isValid())
        throw InvalidFilter(messages::missingDate());
    if (to < from)
        throw InvalidFilter(messages::reversedDates());
}

} // namespace ven111
