#include "decimal_sum.h"
#include "db/decimal_number.h"
#include <cstdint>
#include <sqlite3.h>

namespace db::oracle {

namespace {

struct Sum {
    CompensatedSum sum;
    std::int64_t integer = 0;
    bool overflow = false;
    std::int64_t values = 0;   // non-null values in the frame
    std::int64_t inexact = 0;  // of them, not integers
};

template <int Sign>
void step(sqlite3_context *context, int, sqlite3_value **argv)
{
    auto *s = static_cast<Sum *>(sqlite3_aggregate_context(context, sizeof(Sum)));
    const int type = sqlite3_value_numeric_type(argv[0]);
    if (!s || type == SQLITE_NULL)
        return;
    s->values += Sign;
    if (type == SQLITE_INTEGER) {
        const std::int64_t v = sqlite3_value_int64(argv[0]);
        s->overflow = s->overflow || __builtin_add_overflow(s->integer, Sign * v, &s->integer);
        s->sum.add(double(Sign * v));
    } else {
        s->inexact += Sign;   // as SQLite: texts that are no number count as 0.0
        s->sum.add(Sign * sqlite3_value_double(argv[0]));
    }
}

void value(sqlite3_context *context)
{
    auto *s = static_cast<Sum *>(sqlite3_aggregate_context(context, 0));
    if (!s || s->values == 0)
        sqlite3_result_null(context);
    else if (s->inexact > 0)
        sqlite3_result_double(context, s->sum.value());
    else if (s->overflow)
        sqlite3_result_error(context, "integer overflow", -1);
    else
        sqlite3_result_int64(context, s->integer);
}

} // namespace

int registerDecimalSum(sqlite3 *db)
{
    return sqlite3_create_window_function(db, "sum", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, step<1>,
                                          value, value, step<-1>, nullptr);
}

} // namespace db::oracle
