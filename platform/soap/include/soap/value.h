#pragma once
// The value of one field of a remotable record or of one array item.

#include "decimal.h"
#include "typeinfo.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <memory>
#include <variant>
#include <vector>

namespace soap {

class Remotable;
struct Value;

// A dynamic array of one item type. It owns the records it holds; destroying
// it destroys its items first, in order, then the array itself.
class Array {
public:
    Array() = default;
    Array(Array &&) noexcept = default;
    Array &operator=(Array &&) noexcept;
    ~Array();

    int size() const;
    bool isEmpty() const;
    const Value &at(int index) const;
    Value &operator[](int index);
    void append(Value item);
    void clear();

    // Convenience for the usual item kinds.
    const Remotable *recordAt(int index) const;
    template<class T> const T *recordAt(int index) const { return static_cast<const T *>(recordAt(index)); }
    QString textAt(int index) const;
    qint64 integerAt(int index) const;

private:
    std::vector<Value> m_items;
};

using RecordPtr = std::unique_ptr<Remotable>;

// monostate is "no value": a nil decimal, date-time, record or XML fragment.
using ValueVariant = std::variant<std::monostate, bool, qint64, double, QString, Decimal, QDateTime,
                                  QByteArray, RecordPtr, Array>;

struct Value : ValueVariant {
    using ValueVariant::ValueVariant;
    Value() = default;
    Value(int v) : ValueVariant(qint64(v)) {}
    Value(std::unique_ptr<Remotable> &&r) : ValueVariant(std::move(r)) {}
    template<class T, class = std::enable_if_t<std::is_base_of_v<Remotable, T>>>
    Value(std::unique_ptr<T> &&r) : ValueVariant(RecordPtr(std::move(r))) {}

    const ValueVariant &variant() const { return *this; }
    ValueVariant &variant() { return *this; }
    bool isNull() const { return index() == 0; }
    template<class T> const T *get() const { return std::get_if<T>(&variant()); }
    template<class T> T *get() { return std::get_if<T>(&variant()); }
};

// After Value is complete (the array holds Values).
inline int Array::size() const { return int(m_items.size()); }
inline bool Array::isEmpty() const { return m_items.empty(); }
inline const Value &Array::at(int index) const { return m_items[std::size_t(index)]; }
inline Value &Array::operator[](int index) { return m_items[std::size_t(index)]; }

// Deep equality: same kinds, equal scalars, records equal field by field.
bool operator==(const Value &a, const Value &b);
bool operator==(const Array &a, const Array &b);

} // namespace soap
