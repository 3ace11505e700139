/*
 * Pins the conversions between calendar dates, Julian dates and date-time values. JulianDate and
 * JulianToCalendar are checked first against a shared table, then against each other over long
 * ranges, and finally at the limits of their arguments. Years are astronomical, with a year 0, and
 * the day carries the time as its fraction. Julian dates change at noon, so midnight always has
 * the fraction .5. Tolerances are absolute and sized to the spacing of doubles near the tested day
 * numbers.
 */
#include "vcl/JulianDates.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ov {
namespace {

struct DateCase
{
    int32_t year;
    int32_t month;
    double day;
    double jd;
};

// Both directions of the conversion are pinned by the same table: the switch
// to the Gregorian calendar, the date-time origin, and dates on both sides of
// year 0 in the Julian calendar.
const DateCase kDates[] = {
    {2000, 1, 1.5, 2451545.0},   {1582, 10, 15.0, 2299160.5}, {1582, 10, 4.0, 2299159.5},
    {1899, 12, 30.0, 2415018.5}, {1987, 1, 27.0, 2446822.5},  {1987, 6, 19.5, 2446966.0},
    {1988, 1, 27.0, 2447187.5},  {1900, 1, 1.0, 2415020.5},   {1600, 1, 1.0, 2305447.5},
    {1600, 12, 31.0, 2305812.5}, {837, 4, 10.25, 2026871.75}, {-1000, 7, 12.5, 1356001.0},
    {-1000, 2, 29.0, 1355866.5}, {-4712, 1, 1.5, 0.0},        {2024, 2, 29.75, 2460370.25},
};

TEST(JulianDates, JulianDateOfCalendarDates)
{
    // 4 and 15 October 1582 are neighbours in the table, one day apart, because the calendar
    // switch dropped the dates between them. Noon of 1 January -4712 is day zero.
    for (const auto& c : kDates)
        EXPECT_DOUBLE_EQ(JulianDate(c.year, c.month, c.day), c.jd)
            << c.year << "-" << c.month << "-" << c.day;
}

TEST(JulianDates, JulianToCalendarInvertsTheTable)
{
    for (const auto& c : kDates) {
        const TCalendarDate d = JulianToCalendar(c.jd);
        EXPECT_EQ(d.Year, c.year) << "JD " << c.jd;
        EXPECT_EQ(d.Month, c.month) << "JD " << c.jd;
        // Doubles near 2.4 million are about 5e-10 apart, so the fraction of the day cannot come
        // back exactly.
        EXPECT_NEAR(d.Day, c.day, 1e-9) << "JD " << c.jd;
    }
}

TEST(JulianDates, LeapDaysFollowTheCalendarInForce)
{
    struct LeapCase
    {
        int32_t year;
        double daysFromFeb28ToMar1;
    };
    // 1500 and 1900 are divisible by 100: a leap year only under the Julian
    // calendar; 2000 is a Gregorian leap year by the 400-year rule. Years
    // before 1 count astronomically (0 = 1 BC, a leap year).
    const LeapCase cases[] = {{1500, 2}, {1900, 1}, {2000, 2}, {2023, 1},
                              {2024, 2}, {0, 2},    {-4, 2},   {-1, 1}};
    // The difference is 2 when 29 February lies between the two dates, otherwise 1. Both values
    // end in .5, so exact comparison is sound.
    for (const auto& c : cases)
        EXPECT_EQ(JulianDate(c.year, 3, 1.0) - JulianDate(c.year, 2, 28.0), c.daysFromFeb28ToMar1) << c.year;
}

TEST(JulianDates, CalendarRoundTripOverManyDates)
{
    // From 1 March 4716 BC on; before it the truncation toward zero of
    // JulianDate's negative products no longer matches the inverse.
    for (int32_t year = -4716; year <= 3000; year += 7) {
        for (int32_t month = 1; month <= 12; ++month) {
            if (year == -4716 && month < 3) continue;
            // The days stay below 29 so that they exist in every month, and 28.999 comes close to
            // the next midnight.
            for (double day : {1.0, 9.25, 17.5, 28.999}) {
                if (year == 1582 && month == 10 && day > 4.0 && day < 15.0) continue;
                const double jd = JulianDate(year, month, day);
                const TCalendarDate d = JulianToCalendar(jd);
                ASSERT_EQ(d.Year, year) << "JD " << jd;
                ASSERT_EQ(d.Month, month) << "JD " << jd;
                ASSERT_NEAR(d.Day, day, 1e-8) << "JD " << jd;
            }
        }
    }
}

TEST(JulianDates, JulianRoundTripUpToTheLimitOfTheDayNumber)
{
    // The start, -1401.5, is midnight of 1 March -4716, where the range of the previous test
    // begins as well. The uneven step varies the time of day. Near the upper end doubles are about
    // 6e-8 apart, hence the wider tolerance.
    for (double jd = -1401.5; jd < 5.3e8; jd += 7777.77) {
        const TCalendarDate d = JulianToCalendar(jd);
        ASSERT_GE(d.Month, 1);
        ASSERT_LE(d.Month, 12);
        ASSERT_GE(d.Day, 1.0);
        ASSERT_LT(d.Day, 32.0);
        ASSERT_NEAR(JulianDate(d.Year, d.Month, d.Day), jd, 1e-6) << "JD " << jd;
    }
}

TEST(JulianDates, NegativeDatesAreShiftedByWhole4000YearCycles)
{
    struct ShiftCase
    {
        double jd;
        int32_t cycles;
    };
    // 4000 Julian years are 4000 * 365.25 = 1461000 days. The cycle count is the smallest that
    // brings the date to zero or above: -1461000 needs one, half a day earlier needs two, and -5e6
    // / 1461000 = -3.42 needs four.
    const ShiftCase cases[] = {
        {-1000.0, 1}, {-0.25, 1}, {-1461000.0, 1}, {-1461000.5, 2}, {-5e6, 4}, {-1e9, 685},
    };
    for (const auto& c : cases) {
        const TCalendarDate shifted = JulianToCalendar(c.jd + c.cycles * 1461000.0);
        const TCalendarDate d = JulianToCalendar(c.jd);
        EXPECT_EQ(d.Year, shifted.Year - 4000 * c.cycles) << "JD " << c.jd;
        EXPECT_EQ(d.Month, shifted.Month) << "JD " << c.jd;
        EXPECT_NEAR(d.Day, shifted.Day, 1e-6) << "JD " << c.jd;
    }
    // Day -1000 is 401.5 days after 1 March -4716. Taking off 365 days leads to 1 March -4715, 31
    // more to 1 April, and the remaining 5.5 give April 6.5.
    const TCalendarDate d = JulianToCalendar(-1000.0);
    EXPECT_EQ(d.Year, -4715);
    EXPECT_EQ(d.Month, 4);
    EXPECT_DOUBLE_EQ(d.Day, 6.5);
}

TEST(JulianDates, OutOfRangeValuesAreClampedNotUndefined)
{
    const auto same = [](const TCalendarDate& a, const TCalendarDate& b) {
        return a.Year == b.Year && a.Month == b.Month && a.Day == b.Day;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // Converting a double outside the integer's range is undefined in C++, so the value has to be
    // limited before the conversion. Low values are held at -1e9, high ones at the last day, and
    // NaN counts as day 0.
    EXPECT_TRUE(same(JulianToCalendar(-1e12), JulianToCalendar(-1e9)));
    EXPECT_TRUE(same(JulianToCalendar(-inf), JulianToCalendar(-1e9)));
    // Above the 32-bit day number the date is held at its last value.
    const TCalendarDate top = JulianToCalendar(536869999.5);
    EXPECT_TRUE(same(JulianToCalendar(1e12), top));
    EXPECT_TRUE(same(JulianToCalendar(inf), top));
    EXPECT_GT(top.Year, 1465000);
    EXPECT_TRUE(same(JulianToCalendar(std::numeric_limits<double>::quiet_NaN()), JulianToCalendar(0.0)));
}

TEST(JulianDates, ExtremeYearsDoNotOverflow)
{
    const int32_t maxYear = std::numeric_limits<int32_t>::max();
    const int32_t minYear = std::numeric_limits<int32_t>::min();
    const double last = JulianDate(maxYear, 12, 31.0);
    const double yearBefore = JulianDate(maxYear - 1, 12, 31.0);
    // Adding an offset to such a year would overflow 32 bits and make the day number jump.
    // Neighbouring years that differ by one ordinary year length show that it does not.
    EXPECT_TRUE(last - yearBefore == 365.0 || last - yearBefore == 366.0);
    EXPECT_GT(last, 7.8e11);
    const double first = JulianDate(minYear, 1, 1.0);
    EXPECT_LT(first, -7.8e11);
    EXPECT_LT(first, JulianDate(minYear + 1, 1, 1.0));
}

TEST(JulianDates, DateTimeValuesDifferByAConstant)
{
    EXPECT_EQ(DateTimeToJulian(0.0), 2415018.5);
    EXPECT_EQ(JulianToDateTime(2415018.5), 0.0);
    EXPECT_EQ(JulianToDateTime(2451545.0), 36526.5);
    // Negative values simply count back: -1.25 is one and a quarter days before the origin. The
    // fraction is not a separate time of day.
    EXPECT_EQ(DateTimeToJulian(-1.25), 2415017.25);
}

} // namespace
} // namespace ov
