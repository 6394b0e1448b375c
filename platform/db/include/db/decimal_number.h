#pragma once
#include "db/export.h"

#include <cmath>

namespace db {

// A database number is a decimal of at most 15 significant digits, on every
// backend: SQLite's binary arithmetic (sums, products) adds noise beyond them
// (354911.21 summed reads 354911.2100000001), PostgreSQL's numeric division
// carries 20 digits; no export or report should show either. Also for numbers
// computed from a result's values outside the database.
NORDADB_API double decimalNumber(double value);

// A running sum of floating-point values with Neumaier's compensation: many
// decimal amounts add up to within the last binary digit of their exact sum,
// where plain addition drifts into the 15th significant digit.
class CompensatedSum {
public:
    void add(double x)
    {
        const double t = m_sum + x;
        m_compensation += std::abs(m_sum) >= std::abs(x) ? (m_sum - t) + x : (x - t) + m_sum;
        m_sum = t;
    }
    double value() const { return m_sum + m_compensation; }

private:
    double m_sum = 0;
    double m_compensation = 0;
};

} // namespace db
