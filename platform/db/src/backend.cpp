#include "backend.h"
#include "db/error.h"
#include <charconv>
#include <cmath>

using namespace Qt::StringLiterals;

namespace db {

double decimalNumber(double value)
{
    if (!std::isfinite(value) || (std::trunc(value) == value && std::abs(value) < 1e15))
        return value;   // whole numbers are exact
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15).ptr;
    std::from_chars(buffer, end, value);
    return value;
}

Error noResultSet()
{
    return Error(u"Error creating cursor handle: the statement returns no rows"_s);
}

const Param *findParam(const std::vector<Param> *params, const QString &name)
{
    if (!params)
        return nullptr;
    for (const Param &p : *params)
        if (p.name().compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

} // namespace db
