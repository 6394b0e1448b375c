/*
 * Checks that short dates are written and read as day, month and four-digit year under three
 * different default locales, and that text in another form parses to an invalid date.
 */
#include "ui/dateformat.h"

#include <QLocale>
#include <gtest/gtest.h>

TEST(ShortDate, FormatsAndParsesDayMonthYearWhateverTheLocale)
{
    const QLocale before;
    for (const QLocale &locale : {QLocale(QLocale::English, QLocale::UnitedStates),
                                  QLocale(QLocale::Portuguese, QLocale::Brazil),
                                  QLocale(QLocale::Arabic, QLocale::Egypt)}) {
        QLocale::setDefault(locale);
        EXPECT_EQ(ui::formatShortDate(QDate(2024, 2, 9)), QStringLiteral("09/02/2024"));
        EXPECT_EQ(ui::parseShortDate(QStringLiteral("31/12/1999")), QDate(1999, 12, 31));
    }
    // The default locale belongs to the whole process, so the one in force at the start is put
    // back.
    QLocale::setDefault(before);
}

TEST(ShortDate, RejectsWhatIsNotADate)
{
    for (const char *text : {"", "31/02/2024", "2024-02-09", "09.02.2024", "aa/bb/cccc"})
        EXPECT_FALSE(ui::parseShortDate(QString::fromLatin1(text)).isValid()) << text;
    EXPECT_TRUE(ui::formatShortDate(QDate()).isEmpty());
}
