#pragma once
#include <QDateTime>
#include <QString>

namespace db::oracle {

// TO_CHAR(date, format) for YYYY YY MM MON MONTH DD DY DAY HH24 HH12 HH MI SS
// AM PM, punctuation and "quoted text" (English names, as NLS_DATE_LANGUAGE
// AMERICAN). Throws db::Error ORA-01821 for other elements.
QString formatDate(const QDateTime &value, const QString &format);
// TO_DATE(text, format) with the same elements; throws ORA-01861 on mismatch.
QDateTime parseDate(const QString &text, const QString &format);
// TRUNC(date, unit): DD (default), MM/MON/MONTH, YYYY/YEAR/YY, HH/HH24, MI.
QDateTime truncDate(const QDateTime &value, const QString &unit);

} // namespace db::oracle
