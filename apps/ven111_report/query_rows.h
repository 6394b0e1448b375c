#pragma once
#include "db/query.h"

// Calls visit(row) for every row of an open query, fetching as it goes;
// returns the number of rows.
template <typename Visit>
int forEachRow(db::Query &query, Visit &&visit)
{
    int row = 0;
    for (;; ++row) {
        if (row >= query.fetchedRowCount() && (query.allFetched() || query.fetchMore(1000) == 0))
            break;
        visit(row);
    }
    return row;
}
