// The date and time fields of the find and chart-date dialogs: splitting a
// Julian date to the nearest second, local time, the spin steps with their
// carries, impossible dates and the recent-date lists.

#include "atlas/DateFields.h"
#include "vcl/JulianDates.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ov::test::date_fields {

// Fills the fields in the order year, month, day, hour, minute, second. Nothing is checked or
// carried, so the tests can also build impossible dates such as 31 February.
TDateFields Fields(int32_t y, int32_t mo, int32_t d, int32_t h, int32_t mi, int32_t s)
{
    return {y, mo, d, h, mi, s};
}

TEST(DateFields, DayFractionTruncates)
{
    struct TCase
    {
        double Fraction;
        int32_t H, M, S;
    };
    // The last two cases lie 0.1 s before a full hour, where rounding would carry: 86399.9 s must
    // give 23:59:59, not 24:00:00, and 3599.9 s must give 0:59:59.
    const TCase cases[] = {{0.0, 0, 0, 0},
                           {0.5, 12, 0, 0},
                           {0.75 + 1.0 / 1440.0 + 30.0 / 86400.0, 18, 1, 30},
                           {(86399.0 + 0.9) / 86400.0, 23, 59, 59},
                           {1.0 / 24.0 - 0.1 / 86400.0, 0, 59, 59}};
    for (const TCase& c : cases) {
        // No valid result is -1, so an output that is left unwritten fails the checks.
        int32_t h = -1, m = -1, s = -1;
        DayFractionToHMS(c.Fraction, h, m, s);
        EXPECT_EQ(h, c.H) << c.Fraction;
        EXPECT_EQ(m, c.M) << c.Fraction;
        EXPECT_EQ(s, c.S) << c.Fraction;
    }
}

TEST(DateFields, SplitToTheNearestSecond)
{
    // 0.4 s before a full minute shows the next minute with 0 seconds; 0.6 s
    // after one shows 1 second.
    const double minute = JulianDate(2024, 3, 7.0 + (21.0 * 60.0 + 6.0) / 1440.0);
    EXPECT_EQ(DateFieldsFromJulian(minute - 0.4 / 86400.0, 0.0), Fields(2024, 3, 7, 21, 6, 0));
    // This instant is 21:05:59.4, whose nearest second is 59. Unlike DayFractionToHMS, which
    // truncates, the split rounds, and the carry has to reach the minute, the day and even the
    // year.
    EXPECT_EQ(DateFieldsFromJulian(minute - 0.6 / 86400.0, 0.0), Fields(2024, 3, 7, 21, 5, 59));
    EXPECT_EQ(DateFieldsFromJulian(minute + 0.6 / 86400.0, 0.0), Fields(2024, 3, 7, 21, 6, 1));
    // 0.4 s before the year ends: the next year.
    EXPECT_EQ(DateFieldsFromJulian(JulianDate(2025, 1, 1.0) - 0.4 / 86400.0, 0.0),
              Fields(2025, 1, 1, 0, 0, 0));
    // J2000.0 is 1 January 2000 at noon.
    EXPECT_EQ(DateFieldsFromJulian(2451545.0, 0.0), Fields(2000, 1, 1, 12, 0, 0));
}

TEST(DateFields, LocalTimeShowsTheOffsetAndReturnsUniversalTime)
{
    // Offsets are passed in days, not hours, and are positive when local time is ahead of
    // universal time.
    const double twoHours = 2.0 / 24.0;
    const double utc = JulianDate(2024, 6, 30.0 + 20.0 / 24.0);
    const TDateFields local = DateFieldsFromJulian(utc, twoHours);
    EXPECT_EQ(local, Fields(2024, 6, 30, 22, 0, 0));
    // The way back must be given the same offset, which it takes off again: 22:00 local becomes
    // 20:00 universal time. The tolerance of 1e-9 day is about 0.09 ms, close to what a double can
    // resolve at this size of Julian date.
    EXPECT_NEAR(JulianFromDateFields(local, twoHours), utc, 1e-9);
    // Across midnight into the next month.
    EXPECT_EQ(DateFieldsFromJulian(utc + 3.0 / 24.0, twoHours), Fields(2024, 7, 1, 1, 0, 0));
    // Every second of a day goes there and back.
    for (int32_t s = 0; s < 86400; s += 997) {
        // The step of 997 s gives 87 samples with varied hours, minutes and seconds. With the
        // offset of -0.25 day, samples before 06:00 fall on 30 December local time, so the return
        // also crosses midnight.
        const double jd = JulianDate(2031, 12, 31.0) + s / 86400.0;
        EXPECT_NEAR(JulianFromDateFields(DateFieldsFromJulian(jd, -0.25), -0.25), jd, 1e-8) << s;
    }
}

TEST(DateFields, ImpossibleDatesRunOnIntoTheNextMonth)
{
    EXPECT_FALSE(IsValidDate(2023, 2, 31));
    EXPECT_FALSE(IsValidDate(2023, 2, 29));
    EXPECT_TRUE(IsValidDate(2024, 2, 29));
    // The Gregorian century rule: 1900 is not a leap year, but 2000 is, being divisible by 400.
    EXPECT_FALSE(IsValidDate(1900, 2, 29));
    EXPECT_TRUE(IsValidDate(2000, 2, 29));
    EXPECT_FALSE(IsValidDate(2024, 4, 31));
    EXPECT_TRUE(IsValidDate(2024, 12, 31));
    EXPECT_FALSE(IsValidDate(2024, 13, 1));
    EXPECT_FALSE(IsValidDate(2024, 0, 1));
    EXPECT_FALSE(IsValidDate(2024, 1, 0));
    // 31 February 2023 is 3 March.
    EXPECT_EQ(JulianFromDateFields(Fields(2023, 2, 31, 6, 0, 0), 0.0), JulianDate(2023, 3, 3.25));
    TDateFields f = Fields(2023, 2, 31, 0, 0, 0);
    // The step starts from the real date behind the fields: 31 February 2023 counts as 3 March,
    // and one day more is 4 March.
    StepDay(f, true);
    EXPECT_EQ(f, Fields(2023, 3, 4, 0, 0, 0));
}

TEST(DateFields, StepsCarryThroughTheCalendar)
{
    struct TCase
    {
        const char* Name;
        // The step functions share one signature, so a single table can drive them all; true steps
        // forward, false back.
        void (*Step)(TDateFields&, bool);
        bool Up;
        TDateFields From, To;
    };
    // StepMonth alone leaves the day as it is, even where the new month is too short: 31 January
    // becomes 31 February, which is resolved only on conversion or by a day step. The smaller
    // units carry through real dates, so an hour back from 1 March 2024 at 0:00 lands on 29
    // February.
    const TCase cases[] = {
        {"month up", StepMonth, true, Fields(2024, 12, 15, 1, 2, 3), Fields(2025, 1, 15, 1, 2, 3)},
        {"month down", StepMonth, false, Fields(2024, 1, 15, 1, 2, 3), Fields(2023, 12, 15, 1, 2, 3)},
        {"month keeps the day", StepMonth, true, Fields(2024, 1, 31, 0, 0, 0), Fields(2024, 2, 31, 0, 0, 0)},
        {"day up at the year's end", StepDay, true, Fields(2024, 12, 31, 5, 6, 7),
         Fields(2025, 1, 1, 5, 6, 7)},
        {"day down at the year's start", StepDay, false, Fields(2025, 1, 1, 0, 0, 0),
         Fields(2024, 12, 31, 0, 0, 0)},
        {"day up into a leap day", StepDay, true, Fields(2024, 2, 28, 0, 0, 0), Fields(2024, 2, 29, 0, 0, 0)},
        {"day down from March", StepDay, false, Fields(2023, 3, 1, 0, 0, 0), Fields(2023, 2, 28, 0, 0, 0)},
        {"hours up", StepHours, true, Fields(2024, 5, 5, 22, 0, 0), Fields(2024, 5, 5, 23, 0, 0)},
        {"hours up past 23", StepHours, true, Fields(2024, 4, 30, 23, 10, 0), Fields(2024, 5, 1, 0, 10, 0)},
        {"hours down past 0", StepHours, false, Fields(2024, 3, 1, 0, 0, 0), Fields(2024, 2, 29, 23, 0, 0)},
        {"minutes up past 59", StepMinutes, true, Fields(2024, 5, 5, 10, 59, 9),
         Fields(2024, 5, 5, 11, 0, 9)},
        {"minutes down past 0", StepMinutes, false, Fields(2024, 5, 5, 0, 0, 9),
         Fields(2024, 5, 4, 23, 59, 9)},
        {"seconds up at the year's last second", StepSeconds, true, Fields(2024, 12, 31, 23, 59, 59),
         Fields(2025, 1, 1, 0, 0, 0)},
        {"seconds down at the year's first second", StepSeconds, false, Fields(2025, 1, 1, 0, 0, 0),
         Fields(2024, 12, 31, 23, 59, 59)},
        {"seconds up", StepSeconds, true, Fields(2024, 5, 5, 0, 0, 58), Fields(2024, 5, 5, 0, 0, 59)},
    };
    for (const TCase& c : cases) {
        // The step changes its argument in place, so it works on a copy of the table's entry.
        TDateFields f = c.From;
        c.Step(f, c.Up);
        EXPECT_EQ(f, c.To) << c.Name;
    }
}

TEST(DateFields, RecentDateTexts)
{
    EXPECT_EQ(RecentDateText(Fields(2024, 3, 7, 21, 5, 9)), "2024 03 07   21:05:09");
    // The preset date differs from the expected one in every field, so each must really be parsed.
    TDateFields f = Fields(1999, 9, 9, 9, 9, 9);
    ASSERT_TRUE(ParseRecentDate("2024 03 07   21:05:09", f));
    EXPECT_EQ(f, Fields(2024, 3, 7, 21, 5, 9));
    // A placeholder, an empty text and texts cut short are refused, and the caller's fields stay
    // untouched. A parser that wrote fields as it read them would spoil them on "2024 03 07
    // 21:05" before noticing that the seconds are absent.
    for (const char* text : {"-", "", "2024 03 07   21:05", "2024 03 07 21"}) {
        TDateFields kept = Fields(1999, 9, 9, 9, 9, 9);
        EXPECT_FALSE(ParseRecentDate(text, kept)) << text;
        EXPECT_EQ(kept, Fields(1999, 9, 9, 9, 9, 9)) << text;
    }
}

TEST(DateFields, RecentListsKeepFourWithTheLastUsedFirst)
{
    std::vector<std::string> list = {"a", "b", "c", "d"};
    // The list is full, so the new entry pushes out the last one, "d".
    PushRecentText(list, "e", 4);
    EXPECT_EQ(list, (std::vector<std::string>{"e", "a", "b", "c"}));
    // The same text again is kept once, as the first.
    PushRecentText(list, "e", 4);
    EXPECT_EQ(list, (std::vector<std::string>{"e", "a", "b", "c"}));
    // A later entry used again moves to the front; the others keep their order.
    PushRecentText(list, "b", 4);
    EXPECT_EQ(list, (std::vector<std::string>{"b", "e", "a", "c"}));
    std::vector<std::string> shortList = {"x"};
    // A list below the limit is filled up with empty strings, so after a push it has exactly four
    // entries.
    PushRecentText(shortList, "y", 4);
    EXPECT_EQ(shortList, (std::vector<std::string>{"y", "x", "", ""}));
}

} // namespace ov::test::date_fields
