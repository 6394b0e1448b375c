/*
 * Empties and reads arrays of values and compares values in depth. Comparing two arrays goes item
 * by item through the value comparison, which in turn goes back to the array comparison for nested
 * arrays and to the records' own equals() for records.
 */
#include "soap/value.h"

#include "soap/remotable.h"

namespace soap {

Array &Array::operator=(Array &&other) noexcept
{
    if (this != &other) {
        clear();
        m_items = std::move(other.m_items);
    }
    return *this;
}

Array::~Array()
{
    clear();
}

void Array::append(Value item)
{
    m_items.push_back(std::move(item));
}

// Items are destroyed first, in order, then the array itself.
void Array::clear()
{
    for (Value &item : m_items)
        item.emplace<std::monostate>();
    m_items.clear();
}

const Remotable *Array::recordAt(int index) const
{
    // Null stands both for an item of another type and for an empty record pointer.
    const RecordPtr *record = at(index).get<RecordPtr>();
    return record ? record->get() : nullptr;
}

QString Array::textAt(int index) const
{
    const QString *text = at(index).get<QString>();
    return text ? *text : QString();
}

qint64 Array::integerAt(int index) const
{
    // A 0 may also mean that the item is no integer.
    const qint64 *number = at(index).get<qint64>();
    return number ? *number : 0;
}

bool operator==(const Array &a, const Array &b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i)
        if (!(a.at(i) == b.at(i)))
            return false;
    return true;
}

bool operator==(const Value &a, const Value &b)
{
    if (a.index() != b.index())
        return false;
    if (const RecordPtr *ra = a.get<RecordPtr>()) {
        const RecordPtr &rb = *b.get<RecordPtr>();
        if (!*ra || !rb)
            return !*ra && !rb;
        return (*ra)->equals(*rb);
    }
    if (const Array *aa = a.get<Array>())
        return *aa == *b.get<Array>();
    if (const double *da = a.get<double>()) {
        const double db = *b.get<double>();
        return *da == db || (*da != *da && db != db);  // NaN equals NaN here
    }
    if (const QDateTime *ta = a.get<QDateTime>()) {
        const QDateTime &tb = *b.get<QDateTime>();
        // QDateTime compares instants, so 12:00+02:00 equals 10:00Z; the offsets must agree too,
        // which makes these two differ.
        return *ta == tb && ta->offsetFromUtc() == tb.offsetFromUtc();
    }
    return a.variant() == b.variant();
}

} // namespace soap
