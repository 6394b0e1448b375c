#pragma once
#include "db/export.h"
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace db {

enum class FieldType { Unknown, String, Integer, Float, DateTime, Blob };

// A typed value: a result column of the current row, or a parameter.
// Null reads as 0, empty text, an invalid date-time or empty bytes.
class NORDADB_API Value {
public:
    Value() = default;
    Value(FieldType type, QVariant value) : m_type(type), m_value(std::move(value)) {}

    FieldType dataType() const { return m_type; }
    bool isNull() const { return m_value.isNull() || !m_value.isValid(); }
    const QVariant &value() const { return m_value; }
    QString asString() const;
    double asFloat() const;
    qint64 asInteger() const;
    QDateTime asDateTime() const;
    QByteArray asBytes() const;
    // Text as shown to the user: numbers with the locale's decimal separator,
    // date-times "dd/mm/yyyy" (with " hh:mm:ss" when there is a time part).
    QString displayText() const;

protected:
    FieldType m_type = FieldType::Unknown;
    QVariant m_value;
};

} // namespace db
