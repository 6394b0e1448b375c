#include "backend.h"
#include "db/error.h"

using namespace Qt::StringLiterals;

namespace db {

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
