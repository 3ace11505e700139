/*
 * Turns sky coordinates, angles and Julian dates into fixed-layout text, and builds an observation
 * line and three query addresses from the same parts. Most coordinate texts take one path: half a
 * unit of the last shown digit is added, Split cuts the value into fields, and a pattern prints
 * them. Right ascension gets its half unit in RoundedHours; declinations are split as magnitudes,
 * with SignOf supplying the sign. The functions keep no state, so the order of calls does not
 * matter.
 */
#include "base/SexagesimalTexts.h"

#include "base/NumericHelpers.h"
#include "base/PlaneGeometry.h"
#include "vcl/Format.h"
#include "vcl/JulianDates.h"
#include "vcl/Rounding.h"
#include "vcl/TextHelpers.h"

#include <algorithm>
#include <cmath>

namespace ov {

namespace {

// The hosts of the three sky services.
constexpr std::string_view kSkyViewHost = "https://skyview.gsfc.nasa.gov";
constexpr std::string_view kAladinHost = "https://aladin.cds.unistra.fr";
constexpr std::string_view kSimbadHost = "https://simbad.cds.unistra.fr";

// JD values that stand for "no date".
constexpr double kNoDate = 0.0;
constexpr double kNoDateJ2000 = 2451545.0;

// Whole units, sixtieths, 3600ths and the fraction in 1/N of the last,
// each truncated from the whole fraction of V.
struct TFields
{
    int32_t A;
    int32_t B;
    int32_t C;
    int32_t F;
};

// Every field is taken from the same rest, not from the remainder of the field before, so
// truncation errors do not add up. N must be ten to the power of the digits that the pattern gives
// F: 1000 goes with "%.3d".
TFields Split(double v, double n)
{
    TFields f{};
    f.A = TruncSafe(v);
    const double rest = v - f.A;
    f.B = TruncSafe(rest * 60.0);
    f.C = TruncSafe(rest * 3600.0 - 60.0 * f.B);
    f.F = TruncSafe(rest * 3600.0 * n - 60.0 * n * f.B - n * f.C);
    return f;
}

// RA in degrees to hours plus HalfSeconds seconds of time, wrapped once.
double RoundedHours(double ra, double halfSeconds)
{
    // An RA of 359.9999 with a half unit of 0.05 s becomes 24.0000072 h and wraps to "00 00 00.0".
    // Nothing lifts a negative RA, so callers pass 0 to 360 degrees.
    double h = ra / 15.0 + halfSeconds / 3600.0;
    if (h >= 24.0) h -= 24.0;
    return h;
}

const char* SignOf(double v)
{
    return v < 0.0 ? "-" : "+";
}

std::string Fields(std::string_view pattern, const TFields& f)
{
    return vcl::Format(pattern, {f.A, f.B, f.C, f.F});
}

bool IsNoDate(double jd)
{
    // Compared exactly, so a date even a millisecond away from a marker is still printed.
    return jd == kNoDate || jd == kNoDateJ2000;
}

// RAToText + blank + DecToText with blanks as %20 and "+" as %2B.
std::string QueryCoordinates(double ra, double dec)
{
    // A bare "+" in a query is commonly decoded as a blank, which would lose the sign of the
    // declination. The two texts hold only digits, dots, signs and blanks, so nothing else needs
    // encoding.
    const std::string text = RAToText(ra) + " " + DecToText(dec);
    std::string out;
    for (const char c : text) {
        if (c == ' ')
            out += "%20";
        else if (c == '+')
            out += "%2B";
        else
            out += c;
    }
    return out;
}

} // namespace

std::string FloatText9(double x)
{
    // The width is a minimum, filled with blanks on the right: 1.5 gives "1.500000" and one blank.
    return vcl::Format("%-9.6f", {x});
}

std::string SignedFloatText10(double x)
{
    // The plus stands outside the padded field, so a positive value takes at least 11 characters,
    // zero or a negative one at least 10.
    return (x > 0.0 ? "+" : "") + vcl::Format("%-10.6f", {x});
}

std::string RAToText(double ra)
{
    return Fields("%.2d %.2d %.2d.%.3d", Split(RoundedHours(ra, 0.0005), 1000.0));
}

std::string DecToText(double dec)
{
    // The half unit is 0.005 arc seconds in degrees and must match the 100 passed to Split;
    // changing the digits means changing both and the pattern.
    return SignOf(dec) + Fields("%.2d %.2d %.2d.%.2d", Split(std::fabs(dec) + 0.005 / 3600.0, 100.0));
}

std::string RAToTextS1(double ra)
{
    return Fields("%.2d %.2d %.2d.%.1d", Split(RoundedHours(ra, 0.05), 10.0));
}

std::string DecToTextS0(double dec)
{
    // 9.99999 becomes 10.00013 with the half second and prints as "+10 00 00", never with 60 in a
    // field.
    const TFields f = Split(std::fabs(dec) + 0.5 / 3600.0, 1.0);
    return SignOf(dec) + vcl::Format("%.2d %.2d %.2d", {f.A, f.B, f.C});
}

std::string RADecToText(double ra, double dec)
{
    return RAToTextS1(ra) + "  " + DecToTextS0(dec);
}

std::string RAToTextM1(double ra)
{
    const double v = RoundedHours(ra, 3.0);
    const TFields f = Split(v, 1.0);
    // Tenths of a minute come from the whole fraction of the hour, 600 to the hour less 10 for
    // each full minute. RA 10.7 gives 0.714167 h, then 428.5 - 420, so "00 42.8".
    const int32_t tenths = TruncSafe((v - f.A) * 600.0 - 10.0 * f.B);
    return vcl::Format("%.2d %.2d.%.1d", {f.A, f.B, tenths});
}

std::string DecToTextM0(double dec)
{
    const TFields f = Split(std::fabs(dec) + 0.5 / 60.0, 1.0);
    return SignOf(dec) + vcl::Format("%.2d %.2d", {f.A, f.B});
}

std::string RADecToTextShort(double ra, double dec)
{
    return RAToTextM1(ra) + "  " + DecToTextM0(dec);
}

namespace {

std::string CompactFields(const TFields& f, bool forceMinutes, bool forceSeconds)
{
    std::string text = vcl::Format("%.2d", {f.A});
    // Minutes of 0 stay when seconds follow: 5 h 0 min 7 s gives "05 00 07", not "05 07".
    if (forceMinutes || f.B != 0 || f.C != 0) text += vcl::Format(" %.2d", {f.B});
    if (forceSeconds || f.C != 0) text += vcl::Format(" %.2d", {f.C});
    return text;
}

} // namespace

std::string RAToTextCompact(double ra, bool forceMinutes, bool forceSeconds)
{
    // Unlike RoundedHours this also lifts negative values by one turn: -15 degrees gives "23".
    double h = ra / 15.0 + 0.5 / 3600.0;
    if (h >= 24.0)
        h -= 24.0;
    else if (h < 0.0)
        h += 24.0;
    return CompactFields(Split(h, 1.0), forceMinutes, forceSeconds);
}

std::string DecToTextCompact(double dec, bool forceMinutes, bool forceSeconds)
{
    // Clamping after the half second is added keeps the pole at exactly 90.
    const double v = ClampReal(std::fabs(dec) + 0.5 / 3600.0, -90.0, 90.0);
    return (dec >= 0.0 ? "+" : "-") + CompactFields(Split(v, 1.0), forceMinutes, forceSeconds);
}

std::string TargetCoordText(double raHours, double dec, bool moving)
{
    // The hours go back to degrees because RAToTextS1 divides by 15.
    if (!moving) return RAToTextS1(raHours * 15.0) + "  " + DecToTextS0(dec);
    // Half a minute is added before wrapping, so 23.995 h becomes "00 00" rather than "24 00".
    const double h = WrapHours(raHours + 0.5 / 60.0);
    const int32_t hh = TruncSafe(h);
    const int32_t mm = TruncSafe((h - hh) * 60.0);
    const int32_t dd = RoundClamped(std::fabs(dec));
    return vcl::Format("%.2d %.2d  %s%.2d  dynamic", {hh, mm, dec >= 0.0 ? "+" : "-", dd});
}

std::string DegMinText(double deg)
{
    const double v = std::fabs(deg);
    const int32_t d = TruncSafe(v);
    const int32_t m = TruncSafe((v - d) * 60.0);
    return SignOf(deg) + vcl::Format("%.2d\u00B0 %.2d'", {d, m});
}

std::string AzimuthText(double deg)
{
    // Truncation keeps 359.999 at 359° 59', so an azimuth below 360 never shows as 360.
    const int32_t d = TruncSafe(deg);
    const int32_t m = TruncSafe((deg - d) * 60.0);
    return vcl::Format("%.3d\u00B0 %.2d'", {d, m});
}

std::string AzAltText(double az, double alt)
{
    // Rounding comes before the wrap, so 359.7 becomes 360 and then 000.
    int32_t a = RoundClamped(az);
    if (a < 0) a += 360;
    if (a >= 360) a -= 360;
    return vcl::Format("%.3d\u00B0 %s%.2d\u00B0", {a, SignOf(alt), RoundClamped(std::fabs(alt))});
}

std::string ArcMinSecText(double rad)
{
    // Counts whole hundredths of an arc second, 360000 to the degree, before splitting, so the
    // seconds cannot reach 60. 0.001 rad gives 20626, hence 3' 26.26".
    const int32_t n = RoundClamped(rad * 57.29577951308232 * 360000.0);
    const int32_t minutes = n / 6000;
    const double seconds = (n % 6000) / 100.0;
    return vcl::Format("%d' %g", {minutes, seconds}) + "\"";
}

std::string JulianToISOText(double jd, bool tSeparator)
{
    if (IsNoDate(jd)) return "?";
    return vcl::FormatDateTime(tSeparator ? "yyyy-mm-dd'T'hh:nn:ss" : "yyyy-mm-dd hh:nn:ss",
                               JulianToDateTime(jd));
}

std::string JulianToISOTextMs(double jd)
{
    if (IsNoDate(jd)) return "?";
    // The Z is literal text and no zone is converted here, so JD has to be in UTC already.
    return vcl::FormatDateTime("yyyy-mm-dd'T'hh:nn:ss.zzz'Z'", JulianToDateTime(jd));
}

std::string MPCObservationLine(std::string_view designation, std::string_view note, std::string_view band,
                               int32_t year, int32_t month, double day, double ra, double dec, double mag,
                               std::string_view code)
{
    const int32_t wholeDay = TruncSafe(day);
    // The fraction is counted in whole milliseconds before it is truncated:
    // a time that went through a Julian date comes back some microseconds
    // off, enough to put a whole-second time on an exact 0.00001-day step
    // one unit short. 864 ms are one unit of the fifth decimal.
    const int64_t ms = std::clamp<int64_t>(
        RoundInt64((day - wholeDay) * static_cast<double>(kMillisecondsPerDay)), 0, kMillisecondsPerDay - 1);
    // The clamp above keeps this at 99999 or less; a full day would give 100000, a sixth digit
    // that shifts every later column.
    const auto dayDigits = static_cast<int32_t>(ms / 864);
    const TFields r = Split(RoundedHours(ra, 0.005), 100.0);
    const TFields d = Split(std::fabs(dec) + 0.05 / 3600.0, 10.0);
    // Without a magnitude the empty text is padded to six blanks, which holds the code in its
    // columns.
    const std::string magText = mag < 50.0 ? vcl::Format("%4.1f %1.1s", {mag, band}) : std::string();
    return vcl::Format("%-13.13s%2.2s%.4d %.2d %.2d.%.5d %.2d %.2d %.2d.%.2d",
                       {designation, note, year, month, wholeDay, dayDigits, r.A, r.B, r.C, r.F}) +
           " " + SignOf(dec) +
           vcl::Format("%.2d %.2d %.2d.%.1d          %-6.6s %8s", {d.A, d.B, d.C, d.F, magText, code});
}

std::string SkyViewURL(std::string_view survey, double ra, double dec, double fieldSize, int32_t width,
                       int32_t height, bool gif)
{
    // Appended piece by piece: GCC 12 warns wrongly (array bounds) on long
    // chains of string additions that start from a literal.
    std::string url(kSkyViewHost);
    url += "/cgi-bin/images?Survey=";
    url += PercentEncode(survey);
    // The position takes RA in hours. The widths equal the shortest possible output, so no padding
    // blanks get into the address.
    url += vcl::Format("&Position=%9.7f,%8.6f", {ra / 15.0, dec});
    url += vcl::Format("&Scale=%11.9f", {fieldSize / (width + 1.0)});
    url += vcl::Format("&Pixels=%d,%d", {width, height});
    url += "&Sampler=LI&Projection=Tan&Equinox=2000&Return=";
    url += gif ? "GIF" : "FITS";
    return url;
}

std::string AladinLiteURL(double ra, double dec, double fov)
{
    std::string url(kAladinHost);
    url += "/AladinLite/?target=";
    url += QueryCoordinates(ra, dec);
    url += "&fov=";
    url += vcl::Format("%.3g", {fov});
    return url;
}

std::string SimbadURL(double ra, double dec, double radius)
{
    std::string url(kSimbadHost);
    url += "/simbad/sim-coo?Coord=";
    url += QueryCoordinates(ra, dec);
    url += "&Radius=";
    // Degrees are sent as arc minutes: 0.05 becomes 3.
    url += vcl::Format("%.3g", {radius * 60.0});
    return url;
}

} // namespace ov
