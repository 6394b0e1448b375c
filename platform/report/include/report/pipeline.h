#pragma once
#include <QString>
#include <QVariant>

namespace report {

// The rows a (sub)report prints. The engine never opens or closes the data;
// it rewinds with first(), walks with next() and reads typed values of the
// current row. Values: invalid/null QVariant for NULL, double, qint64,
// QString, QDateTime/QDate, QByteArray (pictures).
//
// Field indexes are resolved once per run with fieldIndex(); value() is then
// called per row with the index, so implementations should make it cheap.
class Pipeline {
public:
    virtual ~Pipeline() = default;

    virtual void first() = 0;
    virtual void next() = 0;
    virtual bool eof() const = 0;
    // Number of rows, or -1 when the source does not know without reading on.
    virtual int rowCount() const { return -1; }

    // -1 when the pipeline has no such field; names compare without regard to case.
    virtual int fieldIndex(const QString &name) const = 0;
    virtual QVariant value(int fieldIndex) const = 0;

    QVariant value(const QString &name) const
    {
        const int index = fieldIndex(name);
        return index < 0 ? QVariant() : value(index);
    }
};

} // namespace report
