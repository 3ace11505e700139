/*
 * Converts between Julian dates and whole-second calendar fields, steps those fields one unit at a
 * time, and keeps a list of recent dates as text. Splitting a date truncates at every level, so
 * DateFieldsFromJulian rounds once, before the split. The steps form a chain from seconds up to
 * days: each wraps its own field and calls the next larger one, and StepDay goes through the
 * Julian date to find the new month and year. Nothing is shared between calls; all state is in the
 * caller's fields or list.
 */
#include "atlas/DateFields.h"

#include "base/TextParsers.h"
#include "vcl/Format.h"
#include "vcl/JulianDates.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace ov {

namespace {

// A value the fields can hold: whole, and far from overflowing.
int32_t TruncField(double x)
{
    // The negated comparison also catches NaN, which would pass a plain "x < -1e9" test and make
    // the cast undefined.
    if (!(x > -1e9)) return -1000000000;
    if (x > 1e9) return 1000000000;
    return static_cast<int32_t>(std::trunc(x));
}

} // namespace

void DayFractionToHMS(double fraction, int32_t& hours, int32_t& minutes, int32_t& seconds)
{
    // Each unit subtracts what the larger ones took: 0.521 gives 12 hours, then 750.24 - 720 = 30
    // minutes, then 45014.4 - 43200 - 1800 = 14 seconds.
    hours = TruncField(24.0 * fraction);
    minutes = TruncField(1440.0 * fraction - 60.0 * hours);
    seconds = TruncField(86400.0 * fraction - 3600.0 * hours - 60.0 * minutes);
}

TDateFields DateFieldsFromJulian(double jd, double offset)
{
    const TCalendarDate date = JulianToCalendar(jd + TDateFields::kHalfSecond + offset);
    TDateFields f;
    f.Year = date.Year;
    f.Month = date.Month;
    // The calendar day carries the time as its fraction: 7.75 is day 7 at 18:00:00.
    const double whole = std::trunc(date.Day);
    f.Day = TruncField(whole);
    DayFractionToHMS(date.Day - whole, f.Hours, f.Minutes, f.Seconds);
    return f;
}

double JulianFromDateFields(const TDateFields& f, double offset)
{
    return JulianDate(f.Year, f.Month, f.Day + f.Hours / 24.0 + f.Minutes / 1440.0 + f.Seconds / 86400.0) -
           offset;
}

bool IsValidDate(int32_t year, int32_t month, int32_t day)
{
    // The month must be checked before it indexes kDays below.
    if (month < 1 || month > 12 || day < 1 || year < 1 || year > 9999) return false;
    static constexpr std::array<int32_t, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // 1900 ends February at 28, 2000 at 29.
    const int32_t last = kDays[static_cast<size_t>(month - 1)] + (month == 2 && leap ? 1 : 0);
    return day <= last;
}

void StepMonth(TDateFields& f, bool up)
{
    f.Month += up ? 1 : -1;
    if (f.Month > 12) {
        f.Month = 1;
        ++f.Year;
    } else if (f.Month < 1) {
        f.Month = 12;
        --f.Year;
    }
}

void StepDay(TDateFields& f, bool up)
{
    const double jd = JulianDate(f.Year, f.Month, f.Day + TDateFields::kOneMinute) + (up ? 1.0 : -1.0);
    const TCalendarDate date = JulianToCalendar(jd);
    f.Year = date.Year;
    f.Month = date.Month;
    f.Day = TruncField(date.Day);
}

void StepHours(TDateFields& f, bool up)
{
    f.Hours += up ? 1 : -1;
    if (f.Hours > 23) {
        f.Hours = 0;
        StepDay(f, true);
    } else if (f.Hours < 0) {
        f.Hours = 23;
        StepDay(f, false);
    }
}

void StepMinutes(TDateFields& f, bool up)
{
    f.Minutes += up ? 1 : -1;
    if (f.Minutes > 59) {
        f.Minutes = 0;
        StepHours(f, true);
    } else if (f.Minutes < 0) {
        f.Minutes = 59;
        StepHours(f, false);
    }
}

void StepSeconds(TDateFields& f, bool up)
{
    // One step can carry through all fields: down from 00:00:00 on 1 March 2024 gives 23:59:59 on
    // 29 February.
    f.Seconds += up ? 1 : -1;
    if (f.Seconds > 59) {
        f.Seconds = 0;
        StepMinutes(f, true);
    } else if (f.Seconds < 0) {
        f.Seconds = 59;
        StepMinutes(f, false);
    }
}

std::string RecentDateText(const TDateFields& f)
{
    return vcl::Format("%d %.2d %.2d   %.2d:%.2d:%.2d",
                       {f.Year, f.Month, f.Day, f.Hours, f.Minutes, f.Seconds});
}

bool ParseRecentDate(std::string_view text, TDateFields& fields)
{
    std::array<double, 6> v{};
    // Parsing goes into a local array so that a failed text leaves the caller's fields alone.
    if (ParseNumbers(text, v, false, false) != 6) return false;
    int32_t* out[] = {&fields.Year,  &fields.Month,   &fields.Day,
                      &fields.Hours, &fields.Minutes, &fields.Seconds};
    for (size_t i = 0; i < v.size(); ++i)
        *out[i] = TruncField(v[i]);
    return true;
}

void PushRecentText(std::vector<std::string>& list, const std::string& text, size_t count)
{
    const auto same = std::find(list.begin(), list.end(), text);
    // Removing the old entry first keeps the order of the others: B pushed onto A, B, C gives B,
    // A, C.
    if (same != list.end()) list.erase(same);
    list.insert(list.begin(), text);
    list.resize(count);
}

} // namespace ov
