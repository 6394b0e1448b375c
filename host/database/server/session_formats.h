#pragma once
#include <QString>
#include <QVariant>

struct sqlite3;

namespace hostdb {

// The session's NLS conversions of text to numbers and dates, as
// NORDA.SET_NLS_PARAMETERS sets them for Brazilian users: decimal comma (a
// point is read as decimal separator when the text has no comma), dates
// 'DD/MM/YYYY' with an optional time (ISO 'YYYY-MM-DD' is read too).
// Empty text is NULL. Bad text raises ORA-01722 / ORA-01861.
// Registered as the SQL functions norda__nls_numero(text) and
// norda__nls_data(text); values that are not text pass unchanged.
void registerSessionFormats(sqlite3 *db);

// Pure conversions, for the functions and for tests. Empty text gives an
// invalid QVariant (NULL); bad text sets error.
QVariant numberFromSessionText(const QString &text, QString *error);
QVariant dateFromSessionText(const QString &text, QString *error);   // 'YYYY-MM-DD HH:MM:SS'

} // namespace hostdb
