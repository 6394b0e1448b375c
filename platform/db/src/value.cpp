/*
 * Converts a field's held variant to the type a caller asks for. Null gives zero or an empty
 * result, and so does text that cannot be read as a number or date. Integer conversion builds on
 * the floating one, and display text on the string one.
 */
#include "date_text.h"
#include "db/field.h"
#include "db/number_cast.h"
#include "oracle_number.h"
#include <QLocale>
#include <cmath>

using namespace Qt::StringLiterals;

namespace db {

namespace {

QString localNumber(double v)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    // Shortest text that reads back as the same double; never exponent form.
    QString text = locale.toString(v, 'f', QLocale::FloatingPointShortest);
    // A negative zero would print as "-0"; its sign is dropped.
    if (text.startsWith(u'-') && locale.toDouble(text) == 0)
        text.remove(0, 1);
    return text;
}

QString dateTimeText(const QDateTime &dt)
{
    if (!dt.isValid())
        return {};
    const QTime t = dt.time();
    // Midnight counts as no time of day, so 00:00:00 is not printed.
    return t == QTime(0, 0) ? dt.toString(u"dd/MM/yyyy"_s) : dt.toString(u"dd/MM/yyyy hh:mm:ss"_s);
}

} // namespace

QString Value::asString() const
{
    if (isNull())
        return {};
    switch (m_value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return localNumber(m_value.toDouble());
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        return dateTimeText(m_value.toDateTime());
    case QMetaType::QByteArray:
        return QString::fromUtf8(m_value.toByteArray());
    default:
        return m_value.toString();
    }
}

double Value::asFloat() const
{
    if (isNull())
        return 0;
    if (m_value.typeId() == QMetaType::QString) {
        const QString text = m_value.toString().trimmed();
        bool ok = false;
        // The default locale goes first: with a decimal comma, "1,5" gives 1.5. Text it rejects is
        // tried again with a decimal point.
        double v = QLocale().toDouble(text, &ok);
        if (!ok)
            v = text.toDouble(&ok);
        return ok ? v : 0;
    }
    return m_value.toDouble();
}

qint64 Value::asInteger() const
{
    if (isNull())
        return 0;
    // Whole numbers skip the double, which cannot hold each integer above 2^53 exactly.
    if (m_value.typeId() == QMetaType::LongLong || m_value.typeId() == QMetaType::Int)
        return m_value.toLongLong();
    // Halves round away from zero: 2.5 gives 3, -2.5 gives -3.
    return saturatedInteger(std::round(asFloat()));
}

QDateTime Value::asDateTime() const
{
    if (isNull())
        return {};
    if (m_value.typeId() == QMetaType::QDateTime || m_value.typeId() == QMetaType::QDate)
        return m_value.toDateTime();
    if (m_value.typeId() == QMetaType::QString)
        return parseDateText(m_value.toString()).value_or(QDateTime());
    return {};
}

QByteArray Value::asBytes() const
{
    if (isNull())
        return {};
    if (m_value.typeId() == QMetaType::QString)
        return m_value.toString().toUtf8();
    return m_value.toByteArray();
}

QString Value::displayText() const
{
    if (isNull())
        return {};
    // Tested before asString(), which would decode the bytes as UTF-8 text.
    if (m_type == FieldType::Blob || m_value.typeId() == QMetaType::QByteArray)
        return u"(BLOB)"_s;
    return asString();
}

} // namespace db
