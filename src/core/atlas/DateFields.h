#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ov {

// The six date and time fields of the find dialog and of the chart's date
// dialog, as the user sees them: a calendar date with a time to the whole
// second, in universal or local time. Both dialogs hold their fields here and
// only copy them to and from their number edits, so that rounding, steps and
// carries behave the same in both.
//
//   TDateFields f = DateFieldsFromJulian(jd, localTime ? offset : 0.0);
//   StepSeconds(f, true);                    // 23:59:59 -> 00:00:00 next day
//   const double back = JulianFromDateFields(f, localTime ? offset : 0.0);
struct TDateFields
{
    int32_t Year = 2000;
    int32_t Month = 1;
    int32_t Day = 1;
    int32_t Hours = 0;
    int32_t Minutes = 0;
    int32_t Seconds = 0;

    bool operator==(const TDateFields&) const = default;

    // Half a second in days: added before splitting a date so that the
    // seconds shown are the nearest, not the truncated ones.
    static constexpr double kHalfSecond = 5.787037037037037e-6;
    // One minute in days: the day steps work at 00:01 of the day so that the
    // step never lands on the edge between two days.
    static constexpr double kOneMinute = 0.0006944444444444445;
};

// Hours, minutes and seconds of a fraction of a day, each truncated.
void DayFractionToHMS(double fraction, int32_t& hours, int32_t& minutes, int32_t& seconds);

// The fields of a universal Julian date shown Offset days later (local time
// minus universal time, 0 for universal time), to the nearest second.
TDateFields DateFieldsFromJulian(double jd, double offset);
// The universal Julian date of fields shown Offset days later. A day beyond
// the month's end runs on into the next month ("31 February").
double JulianFromDateFields(const TDateFields& fields, double offset);

// Year, month and day form a date of the calendar.
bool IsValidDate(int32_t year, int32_t month, int32_t day);

// The spin steps. Months wrap through the year; days step through the
// Julian date so that month and year follow; hours, minutes and seconds wrap
// at 24, 60 and 60 and carry by stepping the next larger field.
void StepMonth(TDateFields& fields, bool up);
void StepDay(TDateFields& fields, bool up);
void StepHours(TDateFields& fields, bool up);
void StepMinutes(TDateFields& fields, bool up);
void StepSeconds(TDateFields& fields, bool up);

// The text a recent date is kept as: "2024 03 07   21:05:09".
std::string RecentDateText(const TDateFields& fields);
// The fields of a recent date text; false, Fields unchanged, unless the text
// holds exactly six numbers.
bool ParseRecentDate(std::string_view text, TDateFields& fields);

// Puts Text first in a list of recent texts: an entry equal to it moves to
// the front, otherwise it is inserted there; the list keeps Count entries,
// filled with empty texts when it was shorter.
void PushRecentText(std::vector<std::string>& list, const std::string& text, size_t count);

} // namespace ov
