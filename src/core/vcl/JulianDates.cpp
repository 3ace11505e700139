#include "vcl/JulianDates.h"

#include "vcl/Rounding.h"

#include <algorithm>
#include <cmath>

namespace ov {

double JulianDate(int32_t year, int32_t month, double day)
{
    // 64-bit so that no year or month a caller can pass overflows.
    int64_t y = year;
    int64_t m = month;
    if (m == 1 || m == 2) {
        y -= 1;
        m += 12;
    }
    double b = 0.0;
    if (y > 1582 || (y == 1582 && static_cast<double>(m * 100) + day > 1014)) {
        const int64_t a = y / 100;
        b = static_cast<double>(2 - a + a / 4);
    }
    return day + b + std::trunc(30.6001 * static_cast<double>(m + 1)) +
           std::trunc(365.25 * static_cast<double>(y + 4716)) - 1524.5;
}

TCalendarDate JulianToCalendar(double jd)
{
    // A NaN has no date; it is read as JD 0 rather than fed to the integer
    // conversions below.
    double j = std::isnan(jd) ? 0.0 : jd;
    if (j < -1e9) j = -1e9;
    if (j > 1e12) j = 1e12;
    int32_t yearShift = 0;
    while (j < 0) {
        j += 1461000.0;
        yearShift -= 4000;
    }
    j += 0.5;
    // Beyond about JD 5.3e8 the day number no longer fits the 32-bit
    // arithmetic below; such dates are held at that limit.
    if (j > 536870000.0) j = 536870000.0;
    const int32_t z = static_cast<int32_t>(j);
    const double f = j - z;
    int32_t a = z;
    if (z >= 2299161) {
        const int32_t alpha = (4 * z - 7468865) / 146097;
        a = z + 1 + alpha - alpha / 4;
    }
    const int32_t b = a + 1524;
    const int32_t c = static_cast<int32_t>((b - 122.1) / 365.25);
    const int32_t d = static_cast<int32_t>(365.25 * c);
    const int32_t e = static_cast<int32_t>((b - d) / 30.6001);
    TCalendarDate out;
    out.Day = b - d - static_cast<int32_t>(30.6001 * e) + f;
    out.Month = e < 14 ? e - 1 : e - 13;
    out.Year = (out.Month > 2 ? c - 4716 : c - 4715) + yearShift;
    return out;
}

TCalendarDate DateTimeToCalendar(double dateTime)
{
    // Beyond some 270,000 years the calendar has no meaning left; NaN is 0.
    const double dt = std::isnan(dateTime) ? 0.0 : std::clamp(dateTime, -1e8, 1e8);
    const int64_t ms = RoundInt64(dt * static_cast<double>(kMillisecondsPerDay));
    int64_t day = ms / kMillisecondsPerDay;
    int64_t msOfDay = ms % kMillisecondsPerDay;
    if (msOfDay < 0) {
        msOfDay += kMillisecondsPerDay;
        --day;
    }
    TCalendarDate date = JulianToCalendar(static_cast<double>(day) + kJulianDateTimeOffset);
    date.Day = std::trunc(date.Day) + static_cast<double>(msOfDay) / static_cast<double>(kMillisecondsPerDay);
    return date;
}

} // namespace ov
