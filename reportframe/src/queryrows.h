#pragma once
#include "db/query.h"

namespace reportframe {

// Calls visit(row) for every row of an open query from the first, fetching
// in batches as it goes, without moving the query's current record.
// Returns the number of rows.
template <typename Visit>
int forEachQueryRow(db::Query &query, Visit &&visit)
{
    int row = 0;
    for (;; ++row) {
        if (row >= query.fetchedRowCount() && (query.allFetched() || query.fetchMore(4096) == 0))
            break;
        visit(row);
    }
    return row;
}

} // namespace reportframe
