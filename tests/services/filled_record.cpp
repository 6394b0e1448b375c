/*
 * Builds test values from the type tables by two functions that call each other: filledRecord
 * creates a record and assigns each field a sampleValue, and sampleValue goes back to filledRecord
 * for a nested record. The depth falls by one with each nested record and each array, which ends
 * the recursion for types that contain themselves. Values sit at awkward edges, such as markup
 * characters or the limits of an integer type.
 */
#include "filled_record.h"

#include <QTimeZone>
using namespace Qt::Literals::StringLiterals;


namespace testing_soap {

soap::Value sampleValue(const soap::TypeInfo &type, int depth)
{
    using soap::Kind;
    switch (type.kind) {
    case Kind::String:
    case Kind::Variant:
        return QStringLiteral(" Ação & <teste> \"aspas\" 'x' \u00e7\n");
    case Kind::XmlFragment:
        return QStringLiteral("<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" id=\"a\"><xs:element name=\"T\"/></xs:schema>");
    case Kind::Boolean: return true;
    case Kind::UInt8: return qint64(255);
    case Kind::Int16: return qint64(-32768);
    case Kind::Int32: return qint64(2147483647);
    // This is one beyond 2^53 in size, so a detour through double would change it.
    case Kind::Int64: return qint64(-9007199254740993LL);
    case Kind::Double: return 1.0 / 3.0;
    case Kind::Decimal: return *soap::Decimal::fromString(u"-12345678901234567890.000000001"_s);
    case Kind::DateTime:
        return QDateTime(QDate(2024, 2, 29), QTime(13, 45, 30, 123), QTimeZone(-3 * 3600));
    // The length is given because the data starts with a zero byte.
    case Kind::Bytes: return QByteArray("\x00\x01\xfe\xff", 4);
    // The last ordinal: 55 for an enumeration of 56 members.
    case Kind::Enumeration: return qint64(type.memberCount - 1);
    case Kind::Record:
        // At the bottom an empty record: its plain fields keep their defaults.
        if (depth <= 0)
            return soap::Value(soap::RecordPtr(type.create()));
        return soap::Value(filledRecord(type, depth - 1));
    case Kind::Array: {
        soap::Array array;
        for (int i = 0; i < 2; ++i) {
            soap::Value item = sampleValue(*type.item, depth - 1);
            if (!item.isNull())
                array.append(std::move(item));
        }
        return soap::Value(std::move(array));
    }
    }
    return {};
}

std::unique_ptr<soap::Remotable> filledRecord(const soap::TypeInfo &type, int depth)
{
    std::unique_ptr<soap::Remotable> record(type.create());
    for (int i = 0; i < record->fieldCount(); ++i)
        record->setFieldValue(i, sampleValue(*record->fieldInfo(i).type, depth));
    return record;
}

} // namespace testing_soap
