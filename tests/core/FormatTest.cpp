/*
 * Checks how Localiser turns elapsed times, durations, floats and dates into text, and how
 * toString writes numbers. The fixture stores short German wordings with placeholders, so an
 * expected string shows both which text was chosen and which argument it received. Tests that need
 * English switch the language themselves, and the date test also changes the time zone of the
 * process.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <string>

#include "LocaliserFixture.h"
#include "core/Localiser.h"
#include "core/ToString.h"

namespace pool {
namespace {

using testing::LocaliserFixture;

// Formatting with texts whose wording shows the argument they were given.
class FormatTest : public LocaliserFixture {
  protected:
    void SetUp() override {
        LocaliserFixture::SetUp();
        Localiser::setCurrentLanguage(Localiser::GERMAN);
        addText("time_now", "en", "just now");
        addText("time_now", "de", "gerade eben");
        addText("time_minutes_ago", "de", "vor %1 Min.");
        addText("time_hours_ago", "de", "vor %1 Std.");
        addText("time_days_ago", "de", "vor %1 T.");
        addText("time_weeks_ago", "de", "vor %1 Wo.");
        addText("time_over_weeks_ago", "de", "vor mehr als %1 Wo.");
        addText("time_days", "de", "%1 Tage");
        // The arguments are %1 day, %2 month number, %3 month name and %4 year. The German wording
        // uses all four and the English one leaves out the number, so each language decides on
        // order and content.
        addText("date_format", "de", "%1. %3 %4 (%2)");
        addText("date_format", "en", "%3 %1, %4");
        addText("month_1", "de", "Januar");
        addText("month_7", "de", "Juli");
        addText("month_12", "de", "Dezember");
    }
};

// Each unit starts exactly at its full length and is rounded down: 3599 seconds are 59 minutes,
// 3600 are one hour. From 1209600 seconds, two weeks, the text stays at "more than 2" however
// large the value, and negative times read as now.
TEST_F(FormatTest, TimeDescriptionBoundaries) {
    struct Case {
        int32_t seconds;
        const char* text;
    } cases[] = {
        {-5, "gerade eben"},
        {0, "gerade eben"},
        {59, "gerade eben"},
        {60, "vor 1 Min."},
        {3599, "vor 59 Min."},
        {3600, "vor 1 Std."},
        {86399, "vor 23 Std."},
        {86400, "vor 1 T."},
        {604799, "vor 6 T."},
        {604800, "vor 1 Wo."},
        {1209599, "vor 1 Wo."},
        {1209600, "vor mehr als 2 Wo."},
        {std::numeric_limits<int32_t>::max(), "vor mehr als 2 Wo."},
        {std::numeric_limits<int32_t>::min(), "gerade eben"},
    };
    for (const Case& c : cases) EXPECT_EQ(Localiser::getTimeDescription(c.seconds), c.text) << c.seconds;
}

TEST_F(FormatTest, TimeDescriptionFollowsTheCurrentLanguage) {
    Localiser::setCurrentLanguage(Localiser::ENGLISH);
    EXPECT_EQ(Localiser::getTimeDescription(10), "just now");
}

// Below 86400 seconds the result is a clock; from there on only whole days remain, so 172799 is
// still one day.
TEST_F(FormatTest, DurationsAndCountdowns) {
    struct Case {
        uint32_t seconds;
        const char* time;
    } cases[] = {
        {0, "0:00:00"},     {59, "0:00:59"},
        {3725, "1:02:05"},  {86399, "23:59:59"},
        {86400, "1 Tage"},  {172799, "1 Tage"},
        {172800, "2 Tage"}, {std::numeric_limits<uint32_t>::max(), "49710 Tage"},
    };
    for (const Case& c : cases) EXPECT_EQ(Localiser::getFormattedTime(c.seconds), c.time) << c.seconds;

    // The two halves are made to be joined: "1:02:" and "05" give 1:02:05. Hours do not turn into
    // days here, so 90000 seconds are 25 hours.
    EXPECT_EQ(Localiser::getFormattedHourMinute(3725), "1:02:");
    EXPECT_EQ(Localiser::getFormattedSecond(3725), "05");
    EXPECT_EQ(Localiser::getFormattedHourMinute(90000), "25:00:");
    EXPECT_EQ(Localiser::getFormattedHourMinute(0), "0:00:");
    EXPECT_EQ(Localiser::getFormattedSecond(0), "00");
    EXPECT_EQ(Localiser::getFormattedSecond(59), "59");
    EXPECT_EQ(Localiser::getFormattedHourMinute(3600000), "1000:00:");
}

// Fractions keep six significant digits, hence 1.23457e+06. The whole number 16777216 is written
// in full, while 3e9, beyond the 32-bit integer range, takes exponent form. Negative zero loses
// its sign.
TEST_F(FormatTest, FloatsLoseOnlyNeedlessDecimals) {
    struct Case {
        float value;
        const char* text;
    } cases[] = {
        {3.0f, "3"},       {-2.0f, "-2"},
        {-0.0f, "0"},      {2.5f, "2.5"},
        {0.125f, "0.125"}, {1234567.5f, "1.23457e+06"},
        {-0.5f, "-0.5"},   {16777216.0f, "16777216"},
        {3e9f, "3e+09"},   {std::numeric_limits<float>::infinity(), "inf"},
    };
    for (const Case& c : cases) EXPECT_EQ(Localiser::getFormattedFloat(c.value), c.text) << c.value;
    // Only "nan" is searched for, because the printed form may carry a sign.
    EXPECT_EQ(Localiser::getFormattedFloat(std::nanf("")).find("nan") != std::string::npos, true);
}

TEST_F(FormatTest, DatesUseTheLanguagesOrderAndMonthNames) {
    // 2021-07-04 12:00:00 UTC: noon, so the day is the same in every time zone within 11 hours.
    const int32_t noon = 1625400000;
    setenv("TZ", "UTC0", 1);
    tzset();
    EXPECT_EQ(Localiser::getFormattedDate(noon), "4. Juli 2021 (7)");
    EXPECT_EQ(Localiser::getFormattedDate(1609459200), "1. Januar 2021 (1)");  // midnight of New Year

    // Near midnight the device's time zone decides the day.
    setenv("TZ", "EST5", 1);  // a POSIX zone: needs no time-zone database
    // Makes the new TZ value take effect. Five hours behind UTC, midnight of New Year is 19:00 on
    // the day before, so day, month and year all change.
    tzset();
    EXPECT_EQ(Localiser::getFormattedDate(1609459200), "31. Dezember 2020 (12)");
    // Drops the zone so that it does not carry over into later tests in this process.
    unsetenv("TZ");
    tzset();

    Localiser::setCurrentLanguage(Localiser::ENGLISH);
    // SetUp stores month names in German only.
    addText("month_7", "en", "July");
    EXPECT_EQ(Localiser::getFormattedDate(noon), "July 4, 2021");
}

TEST(ToStringTest, UnsignedIntegersArePlainDecimals) {
    EXPECT_EQ(toString(0u), "0");
    EXPECT_EQ(toString(4294967295u), "4294967295");
    EXPECT_EQ(toString(18446744073709551615ul), "18446744073709551615");
    // A float keeps 15 decimals here, unlike in getFormattedFloat, which drops needless ones.
    EXPECT_EQ(toString(1.5f), "1.500000000000000");
}

}  // namespace
}  // namespace pool
