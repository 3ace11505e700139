/*
 * Turns typed designations and minor planet numbers into the fixed-width text of a report, and
 * converts between Julian dates and whole-second date fields. Normalizing tries the packed form
 * first, then zero-padding, then the suffix form, and text that fits none of them passes through
 * unchanged. The date split adds half a second and then hands over to the clock split, which
 * truncates one unit at a time. The designation on offer is a single string shared by the whole
 * process.
 */
#include "astrometry/MpcDesignation.h"

#include "vcl/JulianDates.h"
#include "vcl/Rounding.h"

#include <algorithm>
#include <cctype>

namespace ov {

namespace {

constexpr int64_t kFirstLetterNumber = 100000;
constexpr int64_t kFirstTildeNumber = 620000;
// Four base-62 digits hold 62^4 = 14,776,336 values, which makes 15,396,335 the last number that
// fits.
constexpr int64_t kLastTildeNumber = kFirstTildeNumber + 62LL * 62 * 62 * 62 - 1;
constexpr double kHalfSecondDays = 5.787037037037037e-06;

// The argument must lie in 0 to 61: 10 gives "A", 35 "Z", 36 "a" and 61 "z".
char Base62Char(int64_t d)
{
    if (d < 10) return static_cast<char>('0' + d);
    if (d < 36) return static_cast<char>('A' + d - 10);
    return static_cast<char>('a' + d - 36);
}

std::string FourDigits(int64_t n)
{
    std::string text = std::to_string(n);
    // The minimum keeps the unsigned subtraction from wrapping, so a longer number comes back
    // unpadded.
    return std::string(4 - std::min<size_t>(4, text.size()), '0') + text;
}

// The text as a whole number (digits only, at most 9 of them).
std::optional<int64_t> WholeNumber(std::string_view text)
{
    if (text.empty() || text.size() > 9) return std::nullopt;
    int64_t n = 0;
    for (const char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
        n = n * 10 + (c - '0');
    }
    return n;
}

} // namespace

std::optional<std::string> PackMinorPlanetNumber(int64_t n)
{
    if (n >= kFirstLetterNumber && n < kFirstTildeNumber)
        return std::string(1, Base62Char(n / 10000)) + FourDigits(n % 10000);
    if (n >= kFirstTildeNumber && n <= kLastTildeNumber) {
        int64_t v = n - kFirstTildeNumber;
        std::string digits(4, '0');
        // The remainders come out lowest digit first, so the text is filled from the right:
        // 620,062 leaves 62 and gives "~0010".
        for (int i = 3; i >= 0; --i) {
            digits[static_cast<size_t>(i)] = Base62Char(v % 62);
            v /= 62;
        }
        return "~" + digits;
    }
    return std::nullopt;
}

std::string NormalizeDesignation(std::string_view text)
{
    const std::optional<int64_t> number = WholeNumber(text);
    std::string result(text);
    if (number) {
        if (const std::optional<std::string> packed = PackMinorPlanetNumber(*number)) result = *packed;
    }
    const std::string afterPacking = result;
    // Zero fails the range test and stays as typed, while "12" and "0012" both become "00012".
    if (number && *number >= 1 && *number <= 9999 && text.size() < 5) {
        const std::string digits = std::to_string(*number);
        result = std::string(5 - digits.size(), '0') + digits;
    }
    // The limit of four characters leaves one to three for the number, so "1p" becomes "0001P" and
    // a lone "P" is left alone.
    if (afterPacking.size() >= 2 && afterPacking.size() <= 4) {
        const char last = static_cast<char>(std::toupper(static_cast<unsigned char>(afterPacking.back())));
        const std::optional<int64_t> prefix =
            WholeNumber(std::string_view(afterPacking).substr(0, afterPacking.size() - 1));
        if ((last == 'P' || last == 'I') && prefix) result = FourDigits(*prefix) + last;
    }
    return result;
}

std::string& LastFoundMinorPlanet()
{
    static std::string designation = kFirstMinorPlanet;
    return designation;
}

TClockFields SplitJulianClock(double jd)
{
    const TCalendarDate date = JulianToCalendar(jd);
    TClockFields fields;
    fields.Year = date.Year;
    fields.Month = date.Month;
    fields.Day = TruncSafe(date.Day);
    // Each truncation passes its remainder on to the next smaller unit: a day of 12.75 leaves
    // 0.75, which is hour 18 and minute 0.
    double rest = (date.Day - fields.Day) * 24.0;
    fields.Hour = TruncSafe(rest);
    rest = (rest - fields.Hour) * 60.0;
    fields.Minute = TruncSafe(rest);
    fields.MinuteFraction = rest - fields.Minute;
    return fields;
}

TMpcDateFields SplitMpcDate(double jd)
{
    // Adding the half second before the split lets a round-up carry through all fields: 10:59:59.6
    // becomes 11:00:00 and never shows a second of 60.
    const TClockFields c = SplitJulianClock(jd + kHalfSecondDays);
    return {c.Year, c.Month, c.Day, c.Hour, c.Minute, TruncSafe(c.MinuteFraction * 60.0)};
}

double MpcFractionalDay(const TMpcDateFields& fields)
{
    return fields.Day + fields.Hour / 24.0 + fields.Minute / 1440.0 + fields.Second / 86400.0;
}

double MpcDateTime(const TMpcDateFields& fields)
{
    const int64_t seconds = int64_t{fields.Hour} * 3600 + int64_t{fields.Minute} * 60 + fields.Second;
    return JulianToDateTime(JulianDate(fields.Year, fields.Month, fields.Day)) +
           static_cast<double>(seconds) / 86400.0;
}

std::string AdaptMpcNote(const std::string& note, bool combined)
{
    // Only these two lengths are changed, "C" to "KC" or "KC" to "C"; an empty note stays empty.
    if (combined && note.size() == 1) return "K" + note;
    if (!combined && note.size() == 2) return note.substr(1);
    return note;
}

} // namespace ov
