#pragma once
#include <QMetaType>
#include <QtGlobal>

namespace data {

// A money amount with four fixed decimals (the ERP's currency kind); it travels
// in QVariant so that key lists can tell money from other numbers.
struct Currency {
    qint64 tenThousandths = 0;

    static Currency fromUnits(double units) { return {qRound64(units * 10000.0)}; }
    double toDouble() const { return double(tenThousandths) / 10000.0; }
    friend bool operator==(Currency, Currency) = default;
};

} // namespace data

Q_DECLARE_METATYPE(data::Currency)
