#pragma once
#include <QString>
#include <optional>
#include <variant>

namespace db::oracle {

// TO_CHAR(n) without a format: no trailing zeros, no leading zero before the
// point (0.5 gives ".5"), at most 15 significant digits.
QString numberText(double value);
QString numberText(qint64 value);

// TO_CHAR(n, format) for the format elements 9 0 . , D G and the FM prefix:
// a sign position (blank or '-'), rounding half away from zero, and
// format length + 1 '#' characters when the number does not fit.
// Throws db::Error ORA-01481 for other elements.
QString formatNumber(double value, const QString &format);

// TO_NUMBER(text): trimmed; '' gives nullopt (NULL); bad text throws ORA-01722.
using Number = std::variant<qint64, double>;
std::optional<Number> parseNumber(const QString &text);

} // namespace db::oracle
