/*
 * Checks FormatDateTime, which writes a day count as text by a pattern of letters. The whole part
 * of the value counts days from 30 December 1899 and the fraction is the time of day. The tests
 * cover the pattern letters, the edges of the calendar, and values that are no usable date.
 */
#include "vcl/Format.h"

#include <gtest/gtest.h>

#include <limits>

using ov::vcl::FormatDateTime;

namespace {

// 2024-01-05 (JD 2460314.5) 03:04:05.678, a Friday.
constexpr double kDay = 2460314.5 - 2415018.5;
// The day part is 2460314.5 - 2415018.5 = 45296, and the time is added as seconds over the 86400
// of a day.
constexpr double kWhen = kDay + (3 * 3600 + 4 * 60 + 5.678) / 86400.0;

} // namespace

TEST(FormatDateTime, PatternLetters)
{
    // The letter m means the month, except after an hour, where it means minutes, even with a
    // quoted colon between. Letter case does not matter, and an unclosed quote runs to the end.
    const struct
    {
        const char* pattern;
        const char* expected;
    } cases[] = {
        {"yyyy-mm-dd hh:nn:ss", "2024-01-05 03:04:05"},
        {"yy/m/d h:n:s.z", "24/1/5 3:4:5.678"},
        {"y", "24"},
        {"zzz", "678"},
        {"yyyy mmm dd", "2024 Jan 05"},
        {"mmmm dddd", "January Friday"},
        {"ddd", "Fri"},
        {"hh:mm", "03:04"},
        {"yyyy/mm/dd , hh\":\"mm\":\"ss", "2024/01/05 , 03:04:05"},
        {"yyyymmdd", "20240105"},
        {"hhnnss", "030405"},
        {"yyyy-mm-dd'T'hh:nn:ss", "2024-01-05T03:04:05"},
        {"HH:NN YYYY", "03:04 2024"},
        {"nn \":\" ss", "04 : 05"},
        {"hh \":\" nn \":\" ss", "03 : 04 : 05"},
        {"hh'h'nn", "03h04"},
        {"[x]", "[x]"},
        {"'open", "open"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatDateTime(c.pattern, kWhen), c.expected) << c.pattern;
}

TEST(FormatDateTime, CalendarEdges)
{
    const char* const pattern = "yyyy-mm-dd hh:nn:ss.zzz dddd";
    EXPECT_EQ(FormatDateTime(pattern, 0.0), "1899-12-30 00:00:00.000 Saturday");
    // Rounded to the millisecond before the fields are taken.
    EXPECT_EQ(FormatDateTime(pattern, kDay + 86399.9996 / 86400.0), "2024-01-06 00:00:00.000 Saturday");
    // 86399.9994 seconds round to 86399.999 and stay on the 5th, while the .9996 above rounds to a
    // full day and carries into the 6th.
    EXPECT_EQ(FormatDateTime(pattern, kDay + 86399.9994 / 86400.0), "2024-01-05 23:59:59.999 Friday");
    // One linear scale before 1899: -1.25 is 18:00 on 28 December.
    EXPECT_EQ(FormatDateTime(pattern, -1.25), "1899-12-28 18:00:00.000 Thursday");
    // Day 0 here is 1 January 2000. January and the first 28 days of February make 59, so day 59
    // is the leap day and day 60 is 1 March.
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd", 2451544.5 - 2415018.5 + 60), "2000-03-01");
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd", 2451544.5 - 2415018.5 + 59), "2000-02-29");
    // The Gregorian reform: 15 October 1582 follows 4 October.
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd", 2299160.5 - 2415018.5), "1582-10-15");
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd", 2299159.5 - 2415018.5), "1582-10-04");
}

TEST(FormatDateTime, GarbageValuesStayBounded)
{
    // NaN shows as day zero. The huge values need only give some text: converting a double that
    // does not fit to an integer is undefined in C++.
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd", std::numeric_limits<double>::quiet_NaN()), "1899-12-30");
    EXPECT_FALSE(FormatDateTime("yyyy", 1e300).empty());
    EXPECT_FALSE(FormatDateTime("yyyy", -1e300).empty());
}
