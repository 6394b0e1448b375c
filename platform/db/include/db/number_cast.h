#pragma once
#include <QtGlobal>
#include <cmath>
#include <limits>
#include <optional>

// Conversions of floating-point numbers to whole numbers that never overflow:
// a cast of a double outside qint64's range is undefined behaviour.
namespace db {

// 2^63, exactly representable: the first double past qint64's range.
inline constexpr double kInt64Limit = 9223372036854775808.0;

// The value when it is a whole number within qint64's range.
inline std::optional<qint64> exactInteger(double value)
{
    if (!(value >= -kInt64Limit && value < kInt64Limit) || value != std::trunc(value))
        return std::nullopt;
    return qint64(value);
}

// Truncated toward zero and held within qint64's range; NaN gives 0.
inline qint64 saturatedInteger(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= kInt64Limit)
        return std::numeric_limits<qint64>::max();
    if (value < -kInt64Limit)
        return std::numeric_limits<qint64>::min();
    return qint64(std::trunc(value));
}

} // namespace db
