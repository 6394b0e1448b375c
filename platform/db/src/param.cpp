/*
 * Holds a statement parameter as type, value and bound flag; the typed setters go through
 * setValue, which sets all three together.
 */
#include "db/query.h"

namespace db {

void Param::setAsFloat(double v) { setValue(FieldType::Float, v); }
void Param::setAsInteger(qint64 v) { setValue(FieldType::Integer, v); }
void Param::setAsString(const QString &v) { setValue(FieldType::String, v); }
void Param::setAsDate(const QDate &v) { setValue(FieldType::DateTime, QDateTime(v, QTime(0, 0))); }
void Param::setAsDateTime(const QDateTime &v) { setValue(FieldType::DateTime, v); }

void Param::setValue(FieldType type, const QVariant &v)
{
    m_type = type;
    m_value = v;
    m_bound = true;
}

void Param::clear()
{
    // m_type stays as it was: the parameter becomes a bound NULL of its earlier type.
    m_value = QVariant();
    m_bound = true;
}

void Param::assign(const Param &other)
{
    m_type = other.m_type;
    m_value = other.m_value;
    // Copied too, so an unbound source leaves this parameter unbound.
    m_bound = other.m_bound;
}

} // namespace db
