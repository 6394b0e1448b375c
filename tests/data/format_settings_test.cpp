/*
 * Tests how the library reads and writes numbers, dates and parameter lists as text, without a
 * database. Numbers go through the shared FormatSettings::library() object and its decimal
 * separator, while the integer, date and line-splitting functions are called without an object.
 * Tests that need a certain separator set it through SeparatorGuard, so that the next test finds
 * the old one.
 */
#include <data/format_settings.h>
#include <data/session_parameters.h>

#include <gtest/gtest.h>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Sets the shared separator for one scope. The member initialiser reads the old value before the
// constructor body writes the new one, and the destructor puts it back.
struct SeparatorGuard {
    QChar saved = data::FormatSettings::library().decimalSeparator();
    explicit SeparatorGuard(QChar separator) { data::FormatSettings::library().setDecimalSeparator(separator); }
    ~SeparatorGuard() { data::FormatSettings::library().setDecimalSeparator(saved); }
};

struct ParseCase {
    char16_t separator;
    QString text;
    std::optional<double> expected;
};

TEST(FormatSettings, ParsesNumbersWithTheLibrarySeparatorOnly)
{
    // Only the separator in force counts: with a comma, '2,5' is 2.5 and '2.5' is no number. Outer
    // spaces are ignored, but '1,000' under a point, 'inf' and empty text give nullopt.
    const ParseCase cases[] = {
        {u',', u"2"_s, 2.0},           {u',', u"2,5"_s, 2.5},      {u',', u" 3 "_s, 3.0},
        {u',', u"2.5"_s, std::nullopt}, {u'.', u"2.5"_s, 2.5},      {u'.', u"1,000"_s, std::nullopt},
        {u',', u"x"_s, std::nullopt},   {u',', u""_s, std::nullopt}, {u'.', u"inf"_s, std::nullopt},
        {u'.', u"-7"_s, -7.0},
    };
    for (const ParseCase &c : cases) {
        SeparatorGuard guard{QChar(c.separator)};
        EXPECT_EQ(data::FormatSettings::library().parseNumber(c.text), c.expected)
            << c.text.toStdString() << " with " << QString(QChar(c.separator)).toStdString();
    }
}

TEST(FormatSettings, IntegersAndShortestNumberText)
{
    EXPECT_EQ(data::FormatSettings::parseInteger(u"3"_s), 3);
    EXPECT_EQ(data::FormatSettings::parseInteger(u"x"_s), std::nullopt);
    EXPECT_EQ(data::FormatSettings::parseInteger(u""_s), std::nullopt);
    EXPECT_EQ(data::FormatSettings::parseInteger(u"2.0"_s), std::nullopt);

    SeparatorGuard guard{u','};
    const data::FormatSettings &fmt = data::FormatSettings::library();
    // A whole number gets no separator, and thousands are not grouped.
    EXPECT_EQ(fmt.formatNumber(0.1), u"0,1"_s);
    EXPECT_EQ(fmt.formatNumber(3.0), u"3"_s);
    EXPECT_EQ(fmt.formatNumber(-1234567.25), u"-1234567,25"_s);
    EXPECT_EQ(fmt.formatNumber(0.1f), u"0,1"_s);   // not the widened double's digits
}

TEST(FormatSettings, DatesAreDayMonthYearWhateverTheLocale)
{
    // Run by CTest under more than one LANG.
    EXPECT_EQ(data::FormatSettings::formatDate(QDate(2024, 1, 5)), u"05/01/2024"_s);
    // Midnight is left out, so that a plain date stays one; 13:45:09 is written after the date.
    EXPECT_EQ(data::FormatSettings::formatDateTime(QDateTime(QDate(2024, 1, 5), QTime(0, 0))), u"05/01/2024"_s);
    EXPECT_EQ(data::FormatSettings::formatDateTime(QDateTime(QDate(2024, 12, 31), QTime(13, 45, 9))),
              u"31/12/2024 13:45:09"_s);
}

TEST(ParameterText, TextSplitsIntoListEntriesAtEveryKindOfLineBreak)
{
    // A carriage return with its line feed counts as one break, and either alone as one too. A
    // break at the end adds no entry, but an empty line in the middle does, so the last text gives
    // three entries.
    const std::pair<QString, QStringList> cases[] = {
        {u""_s, {}},
        {u"LANGUAGE=3"_s, {u"LANGUAGE=3"_s}},
        {u"A=1\nB=2"_s, {u"A=1"_s, u"B=2"_s}},
        {u"A=x\r\ny\rz"_s, {u"A=x"_s, u"y"_s, u"z"_s}},
        {u"A=1\n"_s, {u"A=1"_s}},
        {u"A=\n\nB="_s, {u"A="_s, u""_s, u"B="_s}},
    };
    for (const auto &[text, lines] : cases)
        EXPECT_EQ(data::splitParameterLines(text), lines) << text.toStdString();
}

} // namespace
