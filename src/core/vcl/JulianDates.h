#pragma once

#include <cstdint>

namespace ov {

// Date-time values count days since 1899-12-30 00:00 with the time of day as
// the fraction; astronomy works in Julian dates. They differ by a constant.
inline constexpr double kJulianDateTimeOffset = 2415018.5;
inline constexpr int64_t kMillisecondsPerDay = 86400000;

inline double JulianToDateTime(double jd)
{
    return jd - kJulianDateTimeOffset;
}
inline double DateTimeToJulian(double dt)
{
    return dt + kJulianDateTimeOffset;
}

// Julian date of a calendar date (Gregorian from 15 October 1582, Julian
// before); Day may carry the fraction of the day.
double JulianDate(int32_t year, int32_t month, double day);

struct TCalendarDate
{
    int32_t Year = 0;
    int32_t Month = 0;
    double Day = 0.0; // with the fraction of the day
};

// The inverse of JulianDate. Negative dates are moved forward by whole
// 4000-year cycles and the years moved back at the end.
TCalendarDate JulianToCalendar(double jd);

// The calendar date of a date-time, its time of day taken to the nearest
// millisecond first: no Julian date in between, whose rounding near JD 2.4
// million is some tens of microseconds.
TCalendarDate DateTimeToCalendar(double dateTime);

} // namespace ov
