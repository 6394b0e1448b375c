#include "soap/remotable.h"

#include <QDate>

#include <atomic>

namespace soap {

namespace {
std::atomic<Remotable::DestroyObserver> destroyObserver{nullptr};
}

Remotable::Remotable(const TypeInfo &type)
    : m_type(&type),
      m_values(new Value[type.fieldCount]),
      m_specified(new bool[type.fieldCount]())
{
    // Fields start with their type's default value. A decimal or date-time
    // that may be nil starts absent; one that may not starts as zero or as
    // the first instant of year 1 (the .NET default), so it is always valid.
    for (int i = 0; i < type.fieldCount; ++i) {
        switch (type.fields[i].type->kind) {
        case Kind::String:
        case Kind::XmlFragment:
        case Kind::Variant: m_values[i] = QString(); break;
        case Kind::Boolean: m_values[i] = false; break;
        case Kind::UInt8:
        case Kind::Int16:
        case Kind::Int32:
        case Kind::Int64:
        case Kind::Enumeration: m_values[i] = qint64(0); break;
        case Kind::Double: m_values[i] = 0.0; break;
        case Kind::Bytes: m_values[i] = QByteArray(); break;
        case Kind::Array: m_values[i] = Array(); break;
        case Kind::Decimal:
            if (!(type.fields[i].options & xoNillable))
                m_values[i] = Decimal();
            break;
        case Kind::DateTime:
            if (!(type.fields[i].options & xoNillable))
                m_values[i] = QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
            break;
        case Kind::Record: break;
        }
    }
}

// Each field is cleared in declaration order and what it held destroyed:
// an array's elements first, then the array.
Remotable::~Remotable()
{
    if (DestroyObserver observer = destroyObserver.load(std::memory_order_relaxed))
        observer(*this);
    for (int i = 0; i < m_type->fieldCount; ++i)
        m_values[i] = Value();
}

void Remotable::setDestroyObserver(DestroyObserver observer)
{
    destroyObserver.store(observer);
}

bool Remotable::isSpecified(int field) const
{
    return !(m_type->fields[field].options & xoOptional) || m_specified[field];
}

void Remotable::setSpecified(int field, bool specified)
{
    m_specified[field] = specified;
}

void Remotable::setFieldValue(int field, Value value)
{
    m_values[field] = std::move(value);
    m_specified[field] = true;
}

bool Remotable::equals(const Remotable &other) const
{
    if (m_type != other.m_type)
        return false;
    for (int i = 0; i < m_type->fieldCount; ++i) {
        if (isSpecified(i) != other.isSpecified(i))
            return false;
        if (isSpecified(i) && !(m_values[i] == other.m_values[i]))
            return false;
    }
    return true;
}

QString Remotable::text(int field) const
{
    const QString *v = m_values[field].get<QString>();
    return v ? *v : QString();
}

qint64 Remotable::integer(int field) const
{
    const qint64 *v = m_values[field].get<qint64>();
    return v ? *v : 0;
}

double Remotable::real(int field) const
{
    const double *v = m_values[field].get<double>();
    return v ? *v : 0.0;
}

bool Remotable::boolean(int field) const
{
    const bool *v = m_values[field].get<bool>();
    return v && *v;
}

QByteArray Remotable::bytes(int field) const
{
    const QByteArray *v = m_values[field].get<QByteArray>();
    return v ? *v : QByteArray();
}

const Remotable *Remotable::record(int field) const
{
    const RecordPtr *v = m_values[field].get<RecordPtr>();
    return v ? v->get() : nullptr;
}

Remotable *Remotable::record(int field)
{
    RecordPtr *v = m_values[field].get<RecordPtr>();
    return v ? v->get() : nullptr;
}

const Array &Remotable::array(int field) const
{
    static const Array empty;
    const Array *v = m_values[field].get<Array>();
    return v ? *v : empty;
}

Array &Remotable::array(int field)
{
    if (!m_values[field].get<Array>())
        m_values[field] = Array();
    return *m_values[field].get<Array>();
}

} // namespace soap
