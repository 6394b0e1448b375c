#include "report/numberformat.h"
#include <QDateTime>
#include <gtest/gtest.h>
#include <limits>
#include <malloc.h>

using namespace Qt::StringLiterals;

namespace {
const QLocale kBrazil(QLocale::Portuguese, QLocale::Brazil);
const QLocale kUs(QLocale::English, QLocale::UnitedStates);

struct MaskCase {
    double value;
    const char16_t *mask;
    const char16_t *brazil;
    const char16_t *us;
};

TEST(NumberFormat, MasksUnderTheLocaleSeparators)
{
    const MaskCase cases[] = {
        {1234.5, u"#,0.00;-#,0.00", u"1.234,50", u"1,234.50"},
        {-1234.5, u"#,0.00;-#,0.00", u"-1.234,50", u"-1,234.50"},
        {0, u"#,0.00;-#,0.00", u"0,00", u"0.00"},
        {1234567.891, u"#,0.000;-#,0.000", u"1.234.567,891", u"1,234,567.891"},
        {0.0005, u"#,0.000;-#,0.000", u"0,001", u"0.001"},
        {-0.004, u"#,0.00;-#,0.00", u"0,00", u"0.00"},            // rounds to zero: no minus sign
        {1.2345, u"#,##0.00", u"1,23", u"1.23"},
        {0.125, u"#,##0.00", u"0,13", u"0.13"},                   // halves away from zero
        {-0.125, u"#,##0.00", u"-0,13", u"-0.13"},                // without a negative section: minus added
        {2.675, u"#,##0.00", u"2,68", u"2.68"},                   // the written decimal, not its binary neighbour
        {999.995, u"#,0.00", u"1.000,00", u"1,000.00"},
        {12, u"000", u"012", u"012"},
        {1234.5, u"#,0", u"1.235", u"1,235"},
        {1234.5, u"0.##", u"1234,5", u"1234.5"},
        {5, u"R$ #,0.00", u"R$ 5,00", u"R$ 5.00"},
        {0, u"#,0.00;-#,0.00;\"zero\"", u"zero", u"zero"},
        {-3, u"#,0.00;(#,0.00)", u"(3,00)", u"(3.00)"},
    };
    for (const MaskCase &c : cases) {
        const QString mask = QString::fromUtf16(c.mask);
        EXPECT_EQ(report::formatNumber(c.value, mask, kBrazil), QString::fromUtf16(c.brazil)) << mask.toStdString() << " " << c.value;
        EXPECT_EQ(report::formatNumber(c.value, mask, kUs), QString::fromUtf16(c.us)) << mask.toStdString() << " " << c.value;
    }
}

// Values at the ends of a double's range print their decimal digits, never
// buffer contents or the binary value's noise.
TEST(NumberFormat, ExtremeMagnitudesPrintTheirDecimalDigits)
{
    const QString sixtyThreeZeros(63, u'0');
    const struct {
        double value;
        const char16_t *mask;
        QString us;
    } cases[] = {
        {1e63, u"0", u"1"_s + sixtyThreeZeros},
        {-1e63, u"0", u"-1"_s + sixtyThreeZeros},
        {1e64, u"0", u"1"_s + sixtyThreeZeros + u'0'},
        {1.5e300, u"0.00", u"15"_s + QString(299, u'0') + u".00"_s},
        {1e21, u"#,0", u"1,000,000,000,000,000,000,000"_s},
        {123456789012345680000.0, u"0", u"123456789012345680000"_s},
        {1e-300, u"0.00", u"0.00"_s},
        {-1e-300, u"0.00", u"0.00"_s},
        {5e-324, u"0.###", u"0"_s},
        {4.9e-5, u"0.0000", u"0.0000"_s},
        {5e-5, u"0.0000", u"0.0001"_s},
        {0.1 + 0.2, u"0.##", u"0.3"_s},
    };
    for (const auto &c : cases) {
        const QString mask = QString::fromUtf16(c.mask);
        EXPECT_EQ(report::formatNumber(c.value, mask, kUs), c.us) << mask.toStdString() << " " << c.value;
    }
    QString max = report::formatNumber(std::numeric_limits<double>::max(), u"0"_s, kUs);
    EXPECT_EQ(max.size(), 309);
    EXPECT_TRUE(max.startsWith(u"17976931348623157"_s) && max.endsWith(u"000"_s)) << max.toStdString();
}

TEST(NumberFormat, ValuesOtherThanNumbersNeverPrintGarbage)
{
    const QString mask = u"#,0.00;-#,0.00"_s;
    struct Case {
        QVariant value;
        QString expected;
    } cases[] = {
        {QVariant(), QString()},                                        // null: nothing
        {QVariant(QMetaType(QMetaType::Double)), QString()},            // typed null: nothing
        {QVariant(u"abc"_s), u"abc"_s},                                 // a text prints as it is
        {QVariant(u"12,5"_s), u"12,5"_s},
        {QVariant(QByteArray("\x89PNG")), QString()},                   // bytes have no text
        {QVariant(qint64(1234)), u"1.234,00"_s},
        {QVariant(7), u"7,00"_s},
        {QVariant(qQNaN()), QString()},
        {QVariant(QDateTime(QDate(2024, 2, 29), QTime(0, 0))), u"29/02/2024"_s},
    };
    for (const Case &c : cases)
        EXPECT_EQ(report::formatValue(c.value, mask, kBrazil), c.expected) << c.value.typeName();
    EXPECT_EQ(report::formatValue(QDateTime(QDate(2024, 2, 29), QTime(13, 5, 9)), {}, kBrazil), u"29/02/2024 13:05:09"_s);
    EXPECT_EQ(report::formatValue(QDate(2024, 2, 29), u"dd/MM/yy"_s, kBrazil), u"29/02/24"_s);
    EXPECT_EQ(report::formatValue(qint64(1234567), {}, kBrazil), u"1.234.567"_s);
}

// Masks typed by users or made up by a fuzzer are each new: the parsed masks
// kept for speed must not grow with them, and a mask parsed again after the
// cache let it go formats as before.
TEST(NumberFormat, ManyDifferentMasksDoNotGrowTheHeap)
{
    const QString usual = u"#,0.00;-#,0.00"_s;
    EXPECT_EQ(report::formatNumber(1234.5, usual, kBrazil), u"1.234,50"_s);
    const std::size_t before = mallinfo2().uordblks;
    for (int i = 0; i < 100000; ++i)
        report::formatNumber(i, u"#,0.00 \"%1\""_s.arg(i), kBrazil);
    const std::size_t after = mallinfo2().uordblks;
    // Under a sanitizer mallinfo2() counts nothing and the check passes.
    EXPECT_LT(after, before + 8 * 1024 * 1024) << "heap in use grew by " << (after - before) << " bytes";
    EXPECT_EQ(report::formatNumber(1234.5, usual, kBrazil), u"1.234,50"_s);
    EXPECT_EQ(report::formatNumber(99999, u"#,0.00 \"99999\""_s, kBrazil), u"99.999,00 99999"_s);
}

} // namespace
