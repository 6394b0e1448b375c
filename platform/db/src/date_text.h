#pragma once
#include <QDateTime>
#include <QString>
#include <optional>

namespace db {

// Dates live in the database as 'YYYY-MM-DD HH:MM:SS' text: one form, so that
// text comparison is date comparison and midnight bounds include midnight rows.
QString canonicalDateText(const QDateTime &value);
// Exactly the stored form (what an expression must return to read as a date).
bool isCanonicalDateText(QStringView text);
// The stored form, its date-only and ISO 'T' variants, and 'dd/mm/yyyy[ hh:mm:ss]'.
std::optional<QDateTime> parseDateText(QStringView text);

} // namespace db
