// The pure rules of the report's filters and totals.
#include "ven111/filters.h"
#include "ven111/overall_rate.h"
#include "ven111/team_list.h"

#include <gtest/gtest.h>

using namespace ven111;
using namespace Qt::StringLiterals;

// A line becomes a code only if something is left after trimming, so a memo of blank lines means
// no filter and the header for all teams. Codes stay text in the order typed: "10\n\n 20 \n" gives
// 10 and 20, and the header joins them as "10, 20".
TEST(TeamList, MemoLinesBecomeCodesAndHeader)
{
    struct Case {
        QString memo;
        QStringList codes;
        QString header;
        bool filtered;
    };
    const Case cases[] = {
        {u""_s, {}, u"< Todas >"_s, false},
        {u"  \n \n"_s, {}, u"< Todas >"_s, false},
        {u"10\n\n 20 \n"_s, {u"10"_s, u"20"_s}, u"10, 20"_s, true},
        {u"\n 7"_s, {u"7"_s}, u"7"_s, true},
        {u"10\n10"_s, {u"10"_s, u"10"_s}, u"10, 10"_s, true},   // duplicates stay
    };
    for (const Case &c : cases) {
        const TeamList list = parseTeamList(c.memo);
        EXPECT_EQ(list.codes, c.codes) << c.memo.toStdString();
        EXPECT_EQ(list.header, c.header) << c.memo.toStdString();
        EXPECT_EQ(list.filtered, c.filtered) << c.memo.toStdString();
    }
}

// The rate is commission / received * 100, so 1234.50 on 100000.00 is 1.2345 and prints as 1,23.
// With nothing received the text is empty, which keeps "no rate" apart from a real rate of 0,00.
TEST(OverallRate, RoundsHalfAwayFromZeroInBrazilianNotation)
{
    struct Case {
        double commission, received;
        QString text;
    };
    const Case cases[] = {
        {1234.50, 100000.00, u"1,23"_s},    // 1.2345 %
        {125.0, 100000.0, u"0,13"_s},       // exactly 0.125 %
        {-125.0, 100000.0, u"-0,13"_s},     // halves away from zero below zero too
        {1.005, 100.0, u"1,01"_s},          // the decimal 1.005, not the binary 1.00499...
        {250000.0, 10000.0, u"2.500,00"_s}, // thousands separator
        {0.0, 5000.0, u"0,00"_s},           // printed also when zero
        {10.0, 0.0, QString()},              // nothing received: no rate
    };
    // Given explicitly, so the expected commas and dots do not depend on the locale of the machine
    // running the test.
    const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    for (const Case &c : cases)
        EXPECT_EQ(formatOverallRate(c.commission, c.received, brazil), c.text) << c.commission << " / " << c.received;
}

// A missing date has to be looked for before the order is compared: an invalid QDate sorts before
// every valid one, so {day, QDate()} would otherwise be reported as reversed. Equal dates are a
// valid period of one day.
TEST(FilterDates, RefusedInTheWindowsOrder)
{
    const QDate day(2024, 3, 15);
    struct Case {
        QDate from, to;
        QString message;   // empty: accepted
    };
    const Case cases[] = {
        {day, day, QString()},
        {day, day.addDays(1), QString()},
        {day.addDays(1), day, messages::reversedDates()},
        {QDate(), day, messages::missingDate()},
        {day, QDate(), messages::missingDate()},
        {QDate(), QDate(), messages::missingDate()},
    };
    for (const Case &c : cases) {
        try {
            checkDates(c.from, c.to);
            // Reached only when checkDates returned, which is right just for the rows with an
            // empty message.
            EXPECT_TRUE(c.message.isEmpty()) << "accepted, expected " << c.message.toStdString();
        } catch (const InvalidFilter &error) {
            EXPECT_EQ(error.message(), c.message);
        }
    }
}
