#pragma once

struct sqlite3;

namespace db::oracle {

// Replaces SQLite's sum() on one connection (also as a window function) by a
// compensated one: the sum of many decimal amounts stays within the last
// binary digit of the exact sum, where plain floating-point addition drifts
// into the 15th significant digit (a NUMBER sum on Oracle is exact). Integers
// still sum to an integer, with SQLite's "integer overflow" error; no value
// gives NULL. Returns the SQLite result code.
int registerDecimalSum(sqlite3 *db);

} // namespace db::oracle
