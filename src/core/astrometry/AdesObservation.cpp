/*
 * Builds the data line and the column header of an ADES report, packs the choice of optional
 * columns into bits, and works out uncertainties, times and designation checks for the same
 * record. The line and header builders test the same flags in the same order. A column added to
 * one therefore has to be added to the other at the same place, or the header no longer matches
 * the data.
 */
#include "astrometry/AdesObservation.h"

#include "astrometry/MpcDesignation.h"
#include "base/SexagesimalTexts.h"
#include "vcl/Format.h"
#include "vcl/JulianDates.h"
#include "vcl/Rounding.h"

#include <algorithm>
#include <cmath>

namespace ov {

namespace {

// 0.0005 s / 86400 s. Added before a truncation to milliseconds, it makes the result a rounding.
constexpr double kHalfMillisecondDays = 5.787037037037037e-09;
// With six decimals, anything from 359.9999995 up would print as 360.000000.
constexpr double kLastRa = 360.0 - 0.5e-6;

} // namespace

int32_t AdesFlags(const TAdesValues& values)
{
    return (values.HasAstRms ? kAdesAstRms : 0) | (values.HasPhotCat ? kAdesPhotCat : 0) |
           (values.HasPhotRms ? kAdesPhotRms : 0) | (values.HasPhotRadius ? kAdesPhotRadius : 0) |
           (values.HasLogSN ? kAdesLogSN : 0);
}

void SetAdesFlags(TAdesValues& values, int32_t flags)
{
    // Each flag is overwritten, so a clear bit switches its column off. Bits outside the five are
    // ignored and do not come back from AdesFlags.
    values.HasAstRms = (flags & kAdesAstRms) != 0;
    values.HasPhotCat = (flags & kAdesPhotCat) != 0;
    values.HasPhotRms = (flags & kAdesPhotRms) != 0;
    values.HasPhotRadius = (flags & kAdesPhotRadius) != 0;
    values.HasLogSN = (flags & kAdesLogSN) != 0;
}

std::string AdesObservationLine(const TAdesValues& v, std::string_view station)
{
    const std::string& designation = v.Provisional ? v.ProvID : v.PermID;
    std::string line = vcl::Format("%13s|%4s|%-4s|", {designation, v.Mode, station});
    line += JulianToISOTextMs(v.ObsTime);
    // A right ascension that rounds to 360 is written as 0: ADES takes
    // [0, 360).
    const double ra = v.Ra >= kLastRa ? 0.0 : v.Ra;
    line += vcl::Format("|%10.6f |%s%9.6f ", {ra, v.Dec > 0 ? "+" : "", v.Dec});
    // The one uncertainty fills both the rmsRA and the rmsDec column.
    if (v.HasAstRms) line += vcl::Format("|%4.2f |%4.2f  ", {v.AstRms, v.AstRms});
    line += vcl::Format("|%7s", {v.CatAst});
    // Without photometry the line ends here, whatever the photometric flags say.
    if (!v.Photometry) return line;
    line += vcl::Format("|%4.1f ", {v.Mag});
    if (v.HasPhotRms) line += vcl::Format("|%4.2f  ", {v.PhotRms});
    line += vcl::Format("|%4s", {v.Band});
    if (v.HasPhotCat) line += vcl::Format("|%7s", {v.CatPhot});
    if (v.HasPhotRadius) line += vcl::Format("|%4.1f  ", {v.Radius});
    if (v.HasLogSN) line += vcl::Format("|%4.2f  ", {v.LogSN});
    return line;
}

std::string AdesHeaderLine(const TAdesValues& v)
{
    std::string header = vcl::Format("%-13s|mode|stn |obsTime                 |ra         |dec        ",
                                     {v.Provisional ? "provID" : "permID"});
    if (v.HasAstRms) header += "|rmsRA|rmsDec";
    header += "|astCat ";
    if (!v.Photometry) return header;
    header += "|mag  ";
    if (v.HasPhotRms) header += "|rmsMag";
    header += "|band";
    if (v.HasPhotCat) header += "|photCat";
    if (v.HasPhotRadius) header += "|photAp";
    if (v.HasLogSN) header += "|logSNR";
    return header;
}

double AdesPhotometricRms(double snr, double psnr)
{
    // Example: a peak of 40 dB gives 2.5 log10(1 + 15 / 100) = 0.152 and an S/N of 10 gives 2.5
    // log10(1.1) = 0.103, so the result is 0.15. The lower limit of s also keeps the division
    // below away from zero.
    const double p = std::clamp(psnr, 20.0, 100.0);
    const double s = std::clamp(snr, 1.0, 1e9);
    const double fromPeak = 2.5 * std::log10(1.0 + 15.0 / std::pow(10.0, p / 20.0));
    const double fromSignal = 2.5 * std::log10((s + 1.0) / s);
    return RoundToDecade(std::max({fromPeak, fromSignal, 0.01}), -2);
}

double AdesLogSN(double snr)
{
    // The lower limit keeps zero and negative ratios out of the logarithm: they give 0, while 100
    // gives 2.
    return std::log10(std::clamp(snr, 1.0, 1e10));
}

TAdesTimeFields SplitAdesTime(double jd)
{
    // The half millisecond goes in before the split so that a carry reaches the minute, hour and
    // day: 59.9996 s becomes second 0 of the next minute, never 60.000.
    const TClockFields c = SplitJulianClock(jd + kHalfMillisecondDays);
    return {c.Year, c.Month, c.Day, c.Hour, c.Minute, TruncSafe(c.MinuteFraction * 60000.0) / 1000.0};
}

double AdesTimeToJulian(const TAdesTimeFields& f)
{
    // The time of day travels as a fraction of the day: day 1 at 12:00 is passed as 1.5.
    return JulianDate(f.Year, f.Month, f.Day + f.Hour / 24.0 + f.Minute / 1440.0 + f.Second / 86400.0);
}

bool AdesDesignationMatches(std::string_view text, bool provisional)
{
    if (text.empty()) return true;
    bool looksProvisional = false;
    // The length test also guards the reads up to text[6]. "C/2023 A3" and "2024 AB123" look
    // provisional, while "123456" is too short and counts as permanent.
    if (text.size() >= 7) {
        const bool comet = text[1] == '/' && text[6] == ' ';
        const bool yearAndLetters = (text[0] == '1' || text[0] == '2') && text[4] == ' ';
        looksProvisional = comet || yearAndLetters;
    }
    return looksProvisional == provisional;
}

} // namespace ov
