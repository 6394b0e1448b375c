#pragma once
// Base class of every record of a service contract.
//
// A record's fields are described by its TypeInfo, in declaration order,
// which is the XML element order. A field with xoOptional has a specified
// flag: false on creation, set by the field's setter; the XML writer writes
// the field only while it is set. Fields without xoOptional are always written.
// The record owns the records, decimals, date-times and arrays in its fields.

#include "typeinfo.h"
#include "value.h"

#include <memory>

namespace soap {

class Remotable {
public:
    explicit Remotable(const TypeInfo &type);
    virtual ~Remotable();
    Remotable(const Remotable &) = delete;
    Remotable &operator=(const Remotable &) = delete;

    const TypeInfo &typeInfo() const { return *m_type; }
    int fieldCount() const { return m_type->fieldCount; }
    const FieldInfo &fieldInfo(int field) const { return m_type->fields[field]; }

    // Always true for a field without a specified flag.
    bool isSpecified(int field) const;
    void setSpecified(int field, bool specified);

    const Value &fieldValue(int field) const { return m_values ? m_values[field] : initialValue(field); }
    // Stores the value (taking over what it owns) and sets the specified flag.
    void setFieldValue(int field, Value value);

    // Same type, same specified flags, equal values.
    bool equals(const Remotable &other) const;

    // Called as each record's destruction begins (tests observe the order).
    using DestroyObserver = void (*)(const Remotable &);
    static void setDestroyObserver(DestroyObserver observer);

protected:
    // Typed access for the generated classes.
    QString text(int field) const;
    qint64 integer(int field) const;
    double real(int field) const;
    bool boolean(int field) const;
    const Decimal *decimal(int field) const { return fieldValue(field).get<Decimal>(); }
    const QDateTime *dateTime(int field) const { return fieldValue(field).get<QDateTime>(); }
    QByteArray bytes(int field) const;
    const Remotable *record(int field) const;
    Remotable *record(int field);
    const Array &array(int field) const;
    Array &array(int field);
    template<class T> static Value optionalValue(std::optional<T> &&v)
    {
        return v ? Value(std::move(*v)) : Value();
    }

private:
    // A field's value before anything is stored in the record.
    const Value &initialValue(int field) const;
    // The values are built on the first store: records that arrive empty
    // (many nested ones do) cost no more than the object.
    void materialize();

    const TypeInfo *m_type;
    Value *m_values = nullptr;     // one block: the values, then the specified flags; null until the first store
    bool *m_specified = nullptr;
};

template<class T> Remotable *createRecord() { return new T; }

} // namespace soap
