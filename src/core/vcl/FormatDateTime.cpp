/*
 * Writes a date-time value by a letter pattern. Decode rounds the value to whole milliseconds and
 * splits it into calendar and clock parts; FormatDateTime then walks the pattern once, turning
 * runs of equal letters into parts and copying quoted and other text. Because the rounding comes
 * before the split, a carry reaches seconds, hours and date alike. The last letter seen is kept
 * between runs, as it decides whether "m" is a month or a minute.
 */
#include "vcl/Format.h"

#include "vcl/JulianDates.h"
#include "vcl/Rounding.h"

#include <cmath>

namespace ov::vcl {

namespace {

constexpr int64_t kMsPerDay = 86400000;

constexpr const char* kMonthNames[12] = {"January",   "February", "March",    "April",
                                         "May",       "June",     "July",     "August",
                                         "September", "October",  "November", "December"};
constexpr const char* kDayNames[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                      "Thursday", "Friday", "Saturday"};

struct TDateParts
{
    int32_t Year = 1899, Month = 12, Day = 30, DayOfWeek = 6; // 0 = Sunday
    int32_t Hour = 0, Minute = 0, Second = 0, Millisecond = 0;
};

TDateParts Decode(double dateTime)
{
    // Beyond some 270,000 years the calendar has no meaning left; NaN is 0.
    double dt = std::isnan(dateTime) ? 0.0 : dateTime;
    // At this limit the count is 8.64e15 milliseconds, which fits int64_t and is still exact in a
    // double.
    if (dt > 1e8) dt = 1e8;
    if (dt < -1e8) dt = -1e8;
    const int64_t ms = RoundInt64(dt * static_cast<double>(kMsPerDay));
    int64_t day = ms / kMsPerDay;
    int64_t msOfDay = ms % kMsPerDay;
    // Integer division cuts towards zero, so times before day 0 need a step back: -0.25 gives day
    // 0 and -21600000 ms, which becomes day -1 and 64800000 ms, 18:00 on 29 December 1899.
    if (msOfDay < 0) {
        msOfDay += kMsPerDay;
        --day;
    }
    TDateParts p;
    const TCalendarDate c = JulianToCalendar(static_cast<double>(day) + kJulianDateTimeOffset);
    p.Year = c.Year;
    p.Month = c.Month;
    p.Day = static_cast<int32_t>(c.Day);
    // Day 0 was a Saturday, hence the 6. The second modulo lifts negative remainders: day -8 gives
    // -2, then 5, a Friday.
    p.DayOfWeek = static_cast<int32_t>(((day + 6) % 7 + 7) % 7);
    p.Hour = static_cast<int32_t>(msOfDay / 3600000);
    p.Minute = static_cast<int32_t>(msOfDay / 60000 % 60);
    p.Second = static_cast<int32_t>(msOfDay / 1000 % 60);
    p.Millisecond = static_cast<int32_t>(msOfDay % 1000);
    return p;
}

// The minus sign is not counted in MinDigits: year -45 with four digits gives "-0045".
void AppendNumber(std::string& out, int32_t value, size_t minDigits)
{
    const std::string digits = std::to_string(value < 0 ? -static_cast<int64_t>(value) : value);
    if (value < 0) out += '-';
    if (digits.size() < minDigits) out.append(minDigits - digits.size(), '0');
    out += digits;
}

char Upper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

} // namespace

std::string FormatDateTime(std::string_view pattern, double dateTime)
{
    const TDateParts p = Decode(dateTime);
    std::string out;
    char lastLetter = '\0';
    size_t i = 0;
    while (i < pattern.size()) {
        const char c = pattern[i];
        if (c == '\'' || c == '"') {
            const size_t close = pattern.find(c, i + 1);
            const size_t end = close == std::string_view::npos ? pattern.size() : close;
            out.append(pattern.substr(i + 1, end - i - 1));
            i = end + 1;
            continue;
        }
        char letter = Upper(c);
        if (letter < 'A' || letter > 'Z') {
            out += c;
            ++i;
            continue;
        }
        size_t count = 1;
        while (i + count < pattern.size() && Upper(pattern[i + count]) == letter)
            ++count;
        // "m" right after an hour is the minute, as in "hh:mm".
        if (letter == 'M' && lastLetter == 'H') letter = 'N';
        // Set after the change to "N", so in "hh:mm mm" the second run of "m" is the month again.
        // Quoted text and punctuation leave it alone, which lets "hh:mm" work across the colon.
        lastLetter = letter;
        switch (letter) {
        case 'Y':
            if (count <= 2)
                AppendNumber(out, (p.Year % 100 + 100) % 100, 2);
            else
                AppendNumber(out, p.Year, 4);
            break;
        case 'M':
            if (count <= 2)
                AppendNumber(out, p.Month, count);
            else
                out += std::string_view(kMonthNames[p.Month - 1])
                           .substr(0, count == 3 ? 3 : std::string_view::npos);
            break;
        case 'D':
            if (count <= 2)
                AppendNumber(out, p.Day, count);
            else
                out += std::string_view(kDayNames[p.DayOfWeek])
                           .substr(0, count == 3 ? 3 : std::string_view::npos);
            break;
        case 'H':
            AppendNumber(out, p.Hour, count >= 2 ? 2 : 1);
            break;
        case 'N':
            AppendNumber(out, p.Minute, count >= 2 ? 2 : 1);
            break;
        case 'S':
            AppendNumber(out, p.Second, count >= 2 ? 2 : 1);
            break;
        case 'Z':
            // Two letters do not pad: 7 ms gives "7" for "zz" and "007" for "zzz".
            AppendNumber(out, p.Millisecond, count >= 3 ? 3 : 1);
            break;
        default:
            out.append(pattern.substr(i, count));
            break;
        }
        i += count;
    }
    return out;
}

} // namespace ov::vcl
