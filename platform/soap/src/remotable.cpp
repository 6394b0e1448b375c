/*
 * Stores a record's fields as described by its TypeInfo, in a block allocated only when something
 * has to be stored. Until materialize() runs, a record has no block, and initialValue() supplies
 * each field's starting value from shared constants. Setters and the mutable array() create the
 * block first; the typed getters fall back to an empty value when the field holds another type or
 * none. Beside the values lies one flag per field, which matters for optional fields only.
 */
#include "soap/remotable.h"

#include <QDate>

#include <atomic>
#include <cstring>
#include <new>

namespace soap {

namespace {
std::atomic<Remotable::DestroyObserver> destroyObserver{nullptr};
}

// Fields start with their type's default value. A decimal or date-time
// that may be nil starts absent; one that may not starts as zero or as the
// first instant of year 1 (the .NET default), so it is always valid.
Remotable::Remotable(const TypeInfo &type) : m_type(&type) {}

namespace {

const QDateTime &firstInstant()
{
    static const QDateTime instant(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
    return instant;
}

} // namespace

const Value &Remotable::initialValue(int field) const
{
    // Shared by all records and handed out by reference, so reading a default copies nothing.
    static const Value none, text{QString()}, no{false}, zero{qint64(0)}, real{0.0}, bytes{QByteArray()},
        array{Array()}, decimal{Decimal()}, instant{firstInstant()};
    const FieldInfo &info = m_type->fields[field];
    // Must agree with the switch in materialize(), kind by kind; otherwise a field's default would
    // change once the block is created. A nillable Decimal, for example, is absent in both.
    switch (info.type->kind) {
    case Kind::String:
    case Kind::XmlFragment:
    case Kind::Variant: return text;
    case Kind::Boolean: return no;
    case Kind::UInt8:
    case Kind::Int16:
    case Kind::Int32:
    case Kind::Int64:
    case Kind::Enumeration: return zero;
    case Kind::Double: return real;
    case Kind::Bytes: return bytes;
    case Kind::Array: return array;
    case Kind::Decimal: return info.options & xoNillable ? none : decimal;
    case Kind::DateTime: return info.options & xoNillable ? none : instant;
    case Kind::Record: break;
    }
    return none;
}

// One allocation for the record, the values built in place.
void Remotable::materialize()
{
    const std::size_t count = m_type->fieldCount;
    // Repeated calls do nothing, so callers need not check first. A type without fields never gets
    // a block.
    if (m_values || count == 0)
        return;
    // The values come first and the flags follow: three fields give three Values, then three
    // bools. bool has the weaker alignment, so no padding is needed between them.
    m_values = static_cast<Value *>(::operator new(count * (sizeof(Value) + sizeof(bool))));
    m_specified = reinterpret_cast<bool *>(m_values + count);
    std::memset(m_specified, 0, count);
    for (std::size_t i = 0; i < count; ++i) {
        Value *value = m_values + i;
        const FieldInfo &info = m_type->fields[i];
        switch (info.type->kind) {
        case Kind::String:
        case Kind::XmlFragment:
        // The memory is raw, so each value is constructed in place; assigning to it would treat
        // garbage as an existing Value.
        case Kind::Variant: new (value) Value(std::in_place_type<QString>); break;
        case Kind::Boolean: new (value) Value(std::in_place_type<bool>, false); break;
        case Kind::UInt8:
        case Kind::Int16:
        case Kind::Int32:
        case Kind::Int64:
        case Kind::Enumeration: new (value) Value(std::in_place_type<qint64>, 0); break;
        case Kind::Double: new (value) Value(std::in_place_type<double>, 0.0); break;
        case Kind::Bytes: new (value) Value(std::in_place_type<QByteArray>); break;
        case Kind::Array: new (value) Value(std::in_place_type<Array>); break;
        case Kind::Decimal:
            if (info.options & xoNillable)
                new (value) Value();
            else
                new (value) Value(std::in_place_type<Decimal>);
            break;
        case Kind::DateTime:
            if (info.options & xoNillable)
                new (value) Value();
            else
                new (value) Value(std::in_place_type<QDateTime>, firstInstant());
            break;
        case Kind::Record: new (value) Value(); break;
        }
    }
}

// Each field is cleared in declaration order and what it held destroyed:
// an array's elements first, then the array. A cleared field holds no value,
// so the block is freed without another pass.
Remotable::~Remotable()
{
    // Called before the fields are cleared, so the observer can still read them.
    if (DestroyObserver observer = destroyObserver.load(std::memory_order_relaxed))
        observer(*this);
    if (!m_values)
        return;
    for (int i = 0; i < m_type->fieldCount; ++i)
        m_values[i].emplace<std::monostate>();
    // Clearing leaves each value with nothing to destroy, which is why the Value destructors are
    // not run. The flags lie in the same block and go with it.
    static_assert(std::is_trivially_destructible_v<std::monostate>);
    ::operator delete(m_values);
}

void Remotable::setDestroyObserver(DestroyObserver observer)
{
    destroyObserver.store(observer);
}

bool Remotable::isSpecified(int field) const
{
    // A field that is not optional counts as specified whatever its flag says; an optional one
    // without a block does not.
    return !(m_type->fields[field].options & xoOptional) || (m_specified && m_specified[field]);
}

void Remotable::setSpecified(int field, bool specified)
{
    // Without a block the flag already reads as false, so clearing it needs no allocation.
    if (!m_specified && !specified)
        return;
    materialize();
    m_specified[field] = specified;
}

void Remotable::setFieldValue(int field, Value value)
{
    // Comes first because both arrays are null until then.
    materialize();
    m_values[field] = std::move(value);
    m_specified[field] = true;
}

bool Remotable::equals(const Remotable &other) const
{
    // Types are compared by address, so both records must refer to the same TypeInfo object.
    if (m_type != other.m_type)
        return false;
    for (int i = 0; i < m_type->fieldCount; ++i) {
        if (isSpecified(i) != other.isSpecified(i))
            return false;
        // Values count only where both sides are specified: an optional field holding 5 in one
        // record and 7 in the other is equal if neither is marked specified.
        if (isSpecified(i) && !(fieldValue(i) == other.fieldValue(i)))
            return false;
    }
    return true;
}

QString Remotable::text(int field) const
{
    const QString *v = fieldValue(field).get<QString>();
    return v ? *v : QString();
}

qint64 Remotable::integer(int field) const
{
    // A nil field and a stored zero give the same result here; fieldValue() tells them apart.
    const qint64 *v = fieldValue(field).get<qint64>();
    return v ? *v : 0;
}

double Remotable::real(int field) const
{
    const double *v = fieldValue(field).get<double>();
    return v ? *v : 0.0;
}

bool Remotable::boolean(int field) const
{
    const bool *v = fieldValue(field).get<bool>();
    return v && *v;
}

QByteArray Remotable::bytes(int field) const
{
    const QByteArray *v = fieldValue(field).get<QByteArray>();
    return v ? *v : QByteArray();
}

const Remotable *Remotable::record(int field) const
{
    const RecordPtr *v = fieldValue(field).get<RecordPtr>();
    return v ? v->get() : nullptr;
}

Remotable *Remotable::record(int field)
{
    // Does not create the block: a record field starts out empty, so null is already the right
    // answer.
    RecordPtr *v = m_values ? m_values[field].get<RecordPtr>() : nullptr;
    return v ? v->get() : nullptr;
}

const Array &Remotable::array(int field) const
{
    // Static, so the reference returned for a missing array stays valid.
    static const Array empty;
    const Array *v = fieldValue(field).get<Array>();
    return v ? *v : empty;
}

Array &Remotable::array(int field)
{
    materialize();
    // Replaces a value of another type by an empty array, so the dereference below cannot meet
    // null. The specified flag is left as it was.
    if (!m_values[field].get<Array>())
        m_values[field] = Array();
    return *m_values[field].get<Array>();
}

} // namespace soap
