#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ov {

// The designation and the date of an 80-column observation line as the
// 80-column report dialog completes them.

// The five-character packed form of a minor planet's number as the Minor
// Planet Center writes it: 100,000-619,999 a letter (A-Z for 10-35, a-z for
// 36-61) and four digits; 620,000-15,396,335 "~" and four base-62 digits of
// n - 620,000. None outside those ranges.
std::optional<std::string> PackMinorPlanetNumber(int64_t n);

// The designation typed into the dialog made what a report expects: a
// number from 100,000 packed; a number 1-9999 of fewer than 5 characters
// given five digits; a number of at most 3 digits followed by "P" or "I"
// (comets, interstellar objects) made "0001P". Anything else as typed.
std::string NormalizeDesignation(std::string_view text);

// The process-wide designation the dialog offers next (the find dialog
// writes the last minor body it found into it).
std::string& LastFoundMinorPlanet();
inline constexpr const char* kFirstMinorPlanet = "     J95D01Z";

// A Julian date split into its calendar date, hours and minutes, with the
// rest of the minute (0 to below 1).
struct TClockFields
{
    int32_t Year = 0;
    int32_t Month = 0;
    int32_t Day = 0;
    int32_t Hour = 0;
    int32_t Minute = 0;
    double MinuteFraction = 0.0;
};
TClockFields SplitJulianClock(double jd);

// An observation time split as the dialog's edits hold it.
struct TMpcDateFields
{
    int32_t Year = 0;
    int32_t Month = 0;
    int32_t Day = 0;
    int32_t Hour = 0;
    int32_t Minute = 0;
    int32_t Second = 0;
    bool operator==(const TMpcDateFields&) const = default;
};
// A Julian date (UT) to the nearest second: half a second is added, then
// every field truncated.
TMpcDateFields SplitMpcDate(double jd);
// The day with its fraction of the edits' values.
double MpcFractionalDay(const TMpcDateFields& fields);
// The date-time of the edits' values, the time of day added to the date in
// whole seconds so that the report line gets the digits of that second.
double MpcDateTime(const TMpcDateFields& fields);

// The note of an observation made right for the image: a combined image
// puts "K" (stacked) before a one-character note; a single image keeps the
// second character of a two-character note.
std::string AdaptMpcNote(const std::string& note, bool combined);

} // namespace ov
