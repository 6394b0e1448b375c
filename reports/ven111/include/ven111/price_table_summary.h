#pragma once

namespace db {
class Query;
}

namespace ven111 {

// Opens `summary` on the summary per price table of the report's rows: what
// the summary statement gives for the same filters (the sums per
// NUMERO_TABELA, the commission over the received value in percent, none when
// nothing was received; the largest received value first), computed from the
// rows `rows` has already read instead of running the report's inner layers
// on the server a second time. Reads every row of `rows`; leaves it on its
// first row.
void openPriceTableSummary(db::Query &rows, db::Query &summary);

} // namespace ven111
