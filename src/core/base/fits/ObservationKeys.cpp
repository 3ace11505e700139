/*
 * Turns coordinates, times and camera data into header text and keys. The formatters add half a
 * unit of the last digit shown and then cut the value into fields, so rounding carries over from
 * seconds to minutes and degrees. The writers build on them: SetExposureInfo fills the keys of a
 * frame from one record and passes over values outside their valid range, while others add camera
 * clock dates, horizontal coordinates or stacking data. They share no state but the header itself,
 * so where two of them set the same key, such as JD, the order of the calls matters.
 */
#include "base/fits/ObservationKeys.h"

#include "base/fits/TFitsStrings.h"
#include "vcl/Format.h"
#include "vcl/JulianDates.h"
#include "vcl/Rounding.h"
#include "vcl/TextHelpers.h"

#include <cmath>

namespace ov {

namespace {

// Half a unit of the last digit: 0.001", 0.05 s and 1" as fractions of a
// degree or an hour.
constexpr double kHalfMilliArcsecond = 1.3888888888888888e-7;
constexpr double kHalfTenthSecond = 0.00001388888888888889;
constexpr double kHalfArcsecond = 0.0001388888888888889;

// Fields of a value without its sign; the formatters take the sign from the original number.
struct TSexagesimalFields
{
    int32_t Whole = 0;
    int32_t Minutes = 0;
    int32_t Seconds = 0;
    int32_t Fraction = 0; // in 1/Units of a second
};

// Every field is taken from the whole fraction, not from the remainder of
// the previous field, so no rounding error piles up from field to field.
TSexagesimalFields SplitObservationKey(double value, int32_t units)
{
    TSexagesimalFields f;
    f.Whole = TruncClamped(value);
    // An infinite value or NaN would spoil the subtraction, so the smaller fields become 0.
    const double rest = std::isfinite(value) ? value - f.Whole : 0.0;
    f.Minutes = TruncClamped(rest * 60.0);
    f.Seconds = TruncClamped(rest * 3600.0 - 60.0 * f.Minutes);
    // With units 10, 12.5126 leaves 0.5126: 30 minutes, 45 seconds, and 18453.6 - 18000 - 450 =
    // 3.6, cut to 3 tenths.
    f.Fraction = TruncClamped(rest * 3600.0 * units - 60.0 * units * f.Minutes - 1.0 * units * f.Seconds);
    return f;
}

const char* ObsSignOf(double value)
{
    // Needed because the split gets the absolute value: for -0.5 degrees the whole part is 0 and
    // could not show the minus.
    return value < 0.0 ? "-" : "+";
}

// The digit at Position (from 1), or 0 when there is none.
int32_t DigitAt(std::string_view text, size_t position)
{
    // Positions count from 1, so 0 must not be passed.
    if (position > text.size()) return 0;
    const char c = text[position - 1];
    return c >= '0' && c <= '9' ? c - '0' : 0;
}

} // namespace

std::string FormatSexagesimalDeg(double degrees)
{
    // Adding half a unit before the split makes cutting act as rounding: -10.5 gives "-10 30
    // 00.000".
    const TSexagesimalFields f = SplitObservationKey(std::fabs(degrees) + kHalfMilliArcsecond, 1000);
    return ObsSignOf(degrees) +
           vcl::Format("%.2d %.2d %.2d.%.3d", {f.Whole, f.Minutes, f.Seconds, f.Fraction});
}

std::string FormatRaHMS(double raDegrees)
{
    double hours = raDegrees / 15.0 + kHalfTenthSecond;
    // The wrap has to follow the rounding. 359.9999 degrees is 23.9999933 h, the half unit lifts
    // it just over 24, and the result is "00 00 00.0" instead of "24 00 00.0". One turn at most is
    // taken off.
    if (hours >= 24.0) hours -= 24.0;
    const TSexagesimalFields f = SplitObservationKey(hours, 10);
    return vcl::Format("%.2d %.2d %.2d.%.1d", {f.Whole, f.Minutes, f.Seconds, f.Fraction});
}

std::string FormatDecDMS(double decDegrees)
{
    const TSexagesimalFields f = SplitObservationKey(std::fabs(decDegrees) + kHalfArcsecond, 1);
    return ObsSignOf(decDegrees) + vcl::Format("%.2d %.2d %.2d", {f.Whole, f.Minutes, f.Seconds});
}

// Takes hours, whereas FormatRaHMS takes degrees: 5.5 gives "05:30:00.0".
std::string FormatRaColons(double raHours)
{
    double hours = raHours + kHalfTenthSecond;
    if (hours > 24.0) hours -= 24.0;
    const TSexagesimalFields f = SplitObservationKey(hours, 10);
    return vcl::Format("%.2d:%.2d:%.2d.%.1d", {f.Whole, f.Minutes, f.Seconds, f.Fraction});
}

std::string FormatDecColons(double decDegrees)
{
    const TSexagesimalFields f = SplitObservationKey(std::fabs(decDegrees) + kHalfArcsecond, 1);
    return ObsSignOf(decDegrees) + vcl::Format("%.2d:%.2d:%.2d", {f.Whole, f.Minutes, f.Seconds});
}

std::string ColonsToBlanks(std::string_view text)
{
    std::string result(text);
    ReplaceCharInPlace(result, U':', U' ');
    return result;
}

std::string FormatDurationSuffix(int32_t seconds)
{
    // Below 160 s the number of seconds is left to speak for itself.
    if (seconds < 160) return {};
    // 64 bits so that the 29 s added for rounding cannot overflow.
    const int64_t rounded = int64_t{seconds} + 29;
    // With 29 added, half a minute still rounds down: 210 s gives 3 minutes, 211 s gives 4.
    const int64_t minutes = rounded / 60;
    // A full hour is still written as " 60'"; 5400 s is 90 minutes and gives " 1h 30'".
    if (minutes <= 60) return vcl::Format(" %d'", {minutes});
    const int64_t hours = rounded / 3600;
    return vcl::Format(" %dh %d'", {hours, minutes - 60 * hours});
}

// x and y are multiplied in place, so they must hold the unbinned sizes on entry. A text that
// names no known mode leaves both unchanged.
void ReadoutModeBinning(std::string_view readoutText, double& x, double& y)
{
    const std::string text = UpperCaseAscii(TrimText(readoutText));
    if (text.empty()) return;
    // This mode doubles y alone, so the pixels are no longer square.
    if (text == "HIRES FAST") {
        y *= 2.0;
        return;
    }
    if (text.starts_with("LOWRES")) {
        x *= 2.0;
        y *= 2.0;
        return;
    }
    const int32_t a = DigitAt(text, 1);
    if (a == 0) return;
    int32_t b = DigitAt(text, 3);
    // "2x3" has its second digit in position 3, "2 x 3" in position 5. As 0 also stands for no
    // digit, a size is not multiplied by 0.
    if (b == 0) b = DigitAt(text, 5);
    if (b == 0) return;
    x *= a;
    y *= b;
}

// --- Writers ---

void TFitsStrings::SetSite(double longitude, double latitude, bool overwrite)
{
    SetString("SITELONG", FormatSexagesimalDeg(longitude), overwrite);
    SetString("SITELAT", FormatSexagesimalDeg(latitude), overwrite);
}

void TFitsStrings::SetRaDec(double raDegrees, double decDegrees, bool overwrite)
{
    SetString("RA", FormatRaHMS(raDegrees), overwrite);
    SetString("DEC", FormatDecDMS(decDegrees), overwrite);
}

void TFitsStrings::SetExposureInfo(const TExposureInfo& info)
{
    // A negative exposure means none is known; 0 is a valid length and is written.
    if (info.Exposure >= 0.0) SetFloat("EXPTIME", info.Exposure, true);
    if (info.SensorTemperature < 90.0 && info.WriteTemperature)
        SetFloat("TEMPERAT", info.SensorTemperature, true);
    if (info.AmbientTemperature < 90.0) SetFloat("AMBTEMP", info.AmbientTemperature, true);
    // The offset goes with the gain: without a positive gain neither key is written.
    if (info.Gain > 0.0) {
        SetFloat("GAIN", info.Gain, true);
        SetFloat("OFFSET", info.Offset, true);
    }
    // A local start of 0 means no start time, and this one test decides on all three date keys.
    if (info.LocalStart != 0.0) {
        // The frame starts when the shutter opens, after the delay.
        const double delay = info.ShutterDelay / 86400.0;
        // The same delay, turned from seconds into days, goes into DATE-OBS, JD and DATE-LOC, so
        // the three describe the same moment.
        SetDateComment("DATE-OBS", info.UtStart + delay, "UT");
        SetFloat("JD", DateTimeToJulian(info.UtStart + delay), true);
        SetDateComment("DATE-LOC", info.LocalStart + delay, "LT");
    }
    if (!info.ObjectName.empty()) SetString("OBJECT", info.ObjectName, true);
    if (!info.FilterName.empty()) SetString("FILTER", info.FilterName, true);
    if (info.FocuserPosition > 0) SetInteger("FOCUSPOS", info.FocuserPosition, true);
    if (info.PixelWidth > 0.0 && info.PixelHeight > 0.0 && info.WritePixelSize) {
        double x = info.PixelWidth;
        double y = info.PixelHeight;
        // Works on the copies x and y, as the record holds the sizes before binning.
        ReadoutModeBinning(info.ReadoutText, x, y);
        SetFloat("XPIXSZ", x, true);
        SetFloat("YPIXSZ", y, true);
    }
    if (!info.CommentText.empty()) AddComment(info.CommentText);
    // A negative right ascension marks a missing pointing; the declination has no such mark and
    // follows this test.
    if (info.RaHours >= 0.0) {
        const std::string ra = FormatRaColons(info.RaHours);
        const std::string dec = FormatDecColons(info.DecDegrees);
        SetString("RA", ra, true);
        SetString("DEC", dec, true);
        // Same digits as RA and DEC but with blanks, so both pairs of keys give one position.
        SetString("OBJCTRA", ColonsToBlanks(ra), true);
        SetString("OBJCTDEC", ColonsToBlanks(dec), true);
    }
    // The limits themselves are left out, so 180 or 90 can stand for an unknown site; NaN fails
    // the comparison as well.
    if (std::fabs(info.Longitude) < 180.0 && std::fabs(info.Latitude) < 90.0 && info.WriteSite)
        SetSite(info.Longitude, info.Latitude, true);
}

void TFitsStrings::SetCameraClockDates(double cameraDate, double localStart, double shutterDelay)
{
    constexpr double kReducedJulianOffset = 2400000.0;
    // The camera date is a Julian date less 2400000, which is added back for both DATE-OBS and JD.
    // The shutter delay goes into the PC time alone.
    SetDateComment("DATE-OBS", JulianToDateTime(cameraDate + kReducedJulianOffset), "Camera clock");
    SetFloat("JD", cameraDate + kReducedJulianOffset, true);
    SetDateComment("DATE-LOC", localStart + shutterDelay / 86400.0, "PC clock + shutter delay");
}

void TFitsStrings::SetHorizontalInfo(double azimuth, double altitude, double airmass,
                                     std::string_view siderealTimeText)
{
    SetString("OBJCTAZ", vcl::Format("%4.3f", {azimuth}), true);
    SetString("OBJCTALT", vcl::Format("%4.3f", {altitude}), true);
    SetFloat("AIRMASS", airmass, true);
    SetString("ST", siderealTimeText, true);
}

void TFitsStrings::ScalePixelSize(double factor)
{
    if (factor == 1.0) return;
    bool hasX = false;
    bool hasY = false;
    const double x = GetFloat("XPIXSZ", hasX);
    const double y = GetFloat("YPIXSZ", hasY);
    // Both sizes must be there before either changes, so x and y keep their ratio. The factor acts
    // on the stored values, so a second call scales again.
    if (!hasX || !hasY) return;
    SetFloat("XPIXSZ", x * factor, true);
    SetFloat("YPIXSZ", y * factor, true);
}

void TFitsStrings::SetCombineInfo(int32_t count, double julianDateSum, bool averaged, std::string_view method,
                                  double totalExposure)
{
    // A single image is no stack and gets none of these keys; this also keeps 0 out of the
    // division below.
    if (count <= 1) return;
    if (averaged) {
        // The caller passes the sum of the Julian dates, so dividing by the count gives their
        // mean.
        const double jd = julianDateSum / count;
        SetDateObsFromJD(jd, "UT, averaged");
        SetFloat("JD", jd, true);
        // A local date or a separate time of one frame would contradict the
        // averaged date.
        DeleteKey("DATE-LOC");
        DeleteKey("TIME-OBS");
        AddComment(vcl::Format("JD and DATE-OBS are the average of %d dates", {count}));
    }
    SetIntegerComment("NCOMBINE", count, "number of images");
    SetStringComment("MCOMBINE", method, "method for stacking");
    // The suffix repeats a long total in readable form: 5400 s gives the comment "total exposure
    // 1h 30'".
    if (totalExposure > 0.0)
        SetFloatComment("TCOMBINE", totalExposure,
                        "total exposure" + FormatDurationSuffix(RoundClamped(totalExposure)));
}

} // namespace ov
