#pragma once
#include <QString>

struct sqlite3;

namespace db::oracle {

// Installs Oracle's functions with Oracle's semantics on one connection:
// decode, nvl, nvl2, to_char, to_number, to_date, trunc, substr, instr,
// length, replace, trim/ltrim/rtrim, lpad/rpad, Unicode upper/lower,
// greatest, least, add_months, last_day, and the translator's helpers
// ora_sysdate, ora_user, ora_concat and ora_divisor. `user` must outlive
// the connection. Returns the SQLite result code.
int registerFunctions(sqlite3 *db, const QString *user);

} // namespace db::oracle
