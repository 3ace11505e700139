#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ov {

// The fixed texts of sky coordinates, angles and Julian dates that windows
// show and lists, reports and logs contain, the Minor Planet Center's
// 80-column observation line and the query addresses of three sky services.
// All pure; numbers always with ".".
//
// Right ascension is passed in degrees and shown in hours (TargetCoordText
// alone takes hours). The fixed formats add half a unit of their last digit
// and then cut every field by truncation from the whole fraction, so a value
// that rounds up carries by itself; the sign of a declination is that of the
// unrounded value. RA of 24 h or more after the half unit wraps once.

// "%-9.6f".
std::string FloatText9(double x);
// "%-10.6f" with "+" in front of positive values.
std::string SignedFloatText10(double x);

// "hh mm ss.sss".
std::string RAToText(double ra);
// "+dd mm ss.ss".
std::string DecToText(double dec);
// "hh mm ss.s".
std::string RAToTextS1(double ra);
// "+dd mm ss".
std::string DecToTextS0(double dec);
// RAToTextS1 + two blanks + DecToTextS0.
std::string RADecToText(double ra, double dec);
// "hh mm.m".
std::string RAToTextM1(double ra);
// "+dd mm".
std::string DecToTextM0(double dec);
// RAToTextM1 + two blanks + DecToTextM0.
std::string RADecToTextShort(double ra, double dec);
// "hh", "hh mm" or "hh mm ss" to the second: minutes when forced or not
// both minutes and seconds are 0, seconds when forced or not 0.
std::string RAToTextCompact(double ra, bool forceMinutes, bool forceSeconds);
// The same for a declination, clamped into -90..90, with its sign.
std::string DecToTextCompact(double dec, bool forceMinutes, bool forceSeconds);
// RA in hours: RAToTextS1 and DecToTextS0 joined by two blanks; for a
// moving target "hh mm  +dd  dynamic".
std::string TargetCoordText(double raHours, double dec, bool moving);

// "+dd° mm'" truncated.
std::string DegMinText(double deg);
// "ddd° mm'" truncated, no sign and no wrap.
std::string AzimuthText(double deg);
// "ddd° +dd°", both rounded to whole degrees.
std::string AzAltText(double az, double alt);
// Minutes, an apostrophe, a blank and the seconds to the hundredth in
// general form, then '"': 1 degree gives 60' 0".
std::string ArcMinSecText(double rad);

// "yyyy-mm-ddThh:nn:ss" (a blank for the T unless TSeparator), rounded to
// the millisecond; "?" for JD 0 and 2451545.0 (no date).
std::string JulianToISOText(double jd, bool tSeparator);
// "yyyy-mm-ddThh:nn:ss.zzzZ"; "?" as above.
std::string JulianToISOTextMs(double jd);

// One 80-column observation line of the MPC format: designation (cut to 13),
// note (2, right-justified), date with the day's fraction truncated to five
// digits, RA to 0.01 s, Dec to 0.1", magnitude and band when the magnitude
// is below 50 (callers pass 99 for none), the observatory code in columns
// 73-80.
std::string MPCObservationLine(std::string_view designation, std::string_view note, std::string_view band,
                               int32_t year, int32_t month, double day, double ra, double dec, double mag,
                               std::string_view code);

// The NASA SkyView image query (the survey name percent-encoded).
std::string SkyViewURL(std::string_view survey, double ra, double dec, double fieldSize, int32_t width,
                       int32_t height, bool gif);
// The Aladin Lite page centred on RA, Dec with the field of view in degrees.
std::string AladinLiteURL(double ra, double dec, double fov);
// The SIMBAD coordinate query with the radius in degrees.
std::string SimbadURL(double ra, double dec, double radius);

} // namespace ov
