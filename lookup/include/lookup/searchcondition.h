#pragma once
#include <QString>

namespace lookup {

// How the search word and the searched column are compared (the case buttons).
enum class CaseMode { Upper, Lower, Exact };

// An SQL identifier between double quotes, inner double quotes doubled.
QString quoteIdentifier(const QString &name);
// An SQL string literal between single quotes, inner single quotes doubled.
QString quoteLiteral(const QString &value);

// The comparison part of a search condition: "LIKE '%x%'" for "Contendo",
// "LIKE 'x%'" for "Iniciado", "LIKE '%x'" for "Finalizado", otherwise the
// comparison text itself followed by the literal. The value is trimmed first.
// Percent signs and underscores typed by the user stay wildcards: users search
// with them ("50%" finds "500" too). They cannot leave the literal, whose
// single quotes are doubled.
QString predicate(const QString &comparison, const QString &value);

// The searched column as the case button asks for it: Upper("c"), Lower("c") or "c".
QString columnExpression(CaseMode mode, const QString &column);
// The search word as the case button asks for it.
QString caseAdjusted(CaseMode mode, const QString &word);

// "WHERE <column expression> <predicate>" for one search.
QString conditionLine(CaseMode mode, const QString &column, const QString &comparison,
                      const QString &word);

} // namespace lookup
