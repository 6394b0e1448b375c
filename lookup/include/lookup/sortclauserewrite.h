#pragma once
#include <QString>
#include <optional>

namespace lookup {

// The statement rewrite behind the title click of the oldest lookup dialog:
// splits `statement` (its lines joined, each followed by a line break) at its
// first "where" and first "order by" (any letter case), keeps the condition
// and puts a sort clause on `column`, ascending, or descending when the
// statement already sorts ascending on it through this same rewrite. When
// the old sort clause is exactly the quoted column, the result has no sort
// clause at all. No result when the first "order by" comes before the first
// "where" (a sorted subquery): the split would drop the condition.
std::optional<QString> rewriteSortClause(const QString &statement, const QString &column);

} // namespace lookup
