// The general functions of time and coordinates and of object lookup. Right
// ascension is in hours in and out, everything else in degrees; a Julian
// date left out is now (UTC).
#include "script/GeneralFamilies.h"

#include "base/TimeUTC.h"
#include "base/geometry/PositionalAstronomy.h"
#include "script/GenericSupport.h"
#include "script/TFAstro.h"
#include "vcl/Format.h"
#include "vcl/JulianDates.h"
#include "vcl/Rounding.h"

#include <string>

namespace ov {

namespace {

// The Julian date argument at Index, or now when the call has fewer.
double JdArgument(const TFuncParams& p, int32_t index)
{
    // The index counts from 0, so the date is there only when ArgCount is greater. For
    // "sideraltime" the index is 1: one argument means now, two mean that the second is the date.
    return p.ArgCount > index ? p.Number(index) : TFAstro::NowJD();
}

// A script function can return two numbers, the second through Result2. The order of the arguments
// is therefore what the script sees and must not change.
void SetPair(TFuncParams& p, double first, double second)
{
    p.Result->SetNumber(first);
    p.Result2->SetNumber(second);
}

void FnJd(TFuncParams& p)
{
    p.Result->SetNumber(TFAstro::NowJD());
}

void FnDateToJd(TFuncParams& p)
{
    // The year and the month lose their fraction, but the day keeps it, because it carries the
    // time: (2000, 1, 1.5) is noon on 1 January 2000, or 2451545.
    p.Result->SetNumber(JulianDate(TruncSafe(p.Number(0)), TruncSafe(p.Number(1)), p.Number(2)));
}

void FnJdToDate(TFuncParams& p)
{
    // In these formats "mm" is the month and "nn" the minutes. 2451545 gives "2000 01 01  12 00
    // 00", with two blanks before the time.
    p.Result->SetTextUtf8(vcl::FormatDateTime("yyyy mm dd  hh nn ss", JulianToDateTime(p.Number(0))));
}

void FnJdToDateIso(TFuncParams& p)
{
    // The T is quoted because a bare t is a format code of its own. 2451545 gives
    // "2000-01-01T12:00:00.000".
    p.Result->SetTextUtf8(vcl::FormatDateTime("yyyy-mm-dd\"T\"hh:nn:ss.zzz", JulianToDateTime(p.Number(0))));
}

void FnUtDateTime(TFuncParams& p)
{
    // Fourteen digits without separators, from year to second, so such texts sort in order of
    // time.
    p.Result->SetTextUtf8(vcl::FormatDateTime("yyyymmddhhnnss", JulianToDateTime(JdArgument(p, 0))));
}

void FnLtBias(TFuncParams& p)
{
    // The sign is turned round: the script gets the negative of what LocalUTCOffset returns.
    p.Result->SetNumber(-LocalUTCOffset());
}

void FnRaToString(TFuncParams& p)
{
    p.Result->SetTextUtf8(TFAstro::RaToString(p.Number(0)));
}

void FnDecToString(TFuncParams& p)
{
    p.Result->SetTextUtf8(TFAstro::DecToString(p.Number(0)));
}

void FnStringToRadec(TFuncParams& p)
{
    double ra = 0.0, dec = 0.0;
    TFAstro::StringToRadec(p.TextUtf8(0), ra, dec);
    SetPair(p, ra, dec);
}

void FnMoonRadec(TFuncParams& p)
{
    double ra = 0.0, dec = 0.0;
    TFAstro::MoonRadec(p.Number(0), ra, dec);
    // MoonRadec gives the right ascension in degrees, and scripts expect hours: 180 degrees become
    // 12. The declination stays as it is.
    SetPair(p, ra / 15.0, dec);
}

void FnSunRadec(TFuncParams& p)
{
    double ra = 0.0, dec = 0.0;
    TFAstro::SunRadec(p.Number(0), ra, dec);
    // The same change from degrees to hours as for the Moon. Neither function falls back to the
    // present time: their rows demand the date.
    SetPair(p, ra / 15.0, dec);
}

void FnDistanceFromMoon(TFuncParams& p)
{
    p.Result->SetNumber(TFAstro::DistanceFromMoon(p.Number(0), p.Number(1), JdArgument(p, 2)));
}

void FnDistanceFromSun(TFuncParams& p)
{
    p.Result->SetNumber(TFAstro::DistanceFromSun(p.Number(0), p.Number(1), JdArgument(p, 2)));
}

void FnDistanceEquat(TFuncParams& p)
{
    p.Result->SetNumber(TFAstro::DistanceEquat(p.Number(0), p.Number(1), p.Number(2), p.Number(3)));
}

void FnEquatToAltAz(TFuncParams& p)
{
    double az = 0.0, alt = 0.0;
    TFAstro::EquatToAltAz(p.Number(0), p.Number(1), p.Number(2), p.Number(3), JdArgument(p, 4), az, alt);
    // The azimuth is the first result and the altitude the second, the reverse of the order in the
    // function's name.
    SetPair(p, az, alt);
}

void FnAltAzToEquat(TFuncParams& p)
{
    double ra = 0.0, dec = 0.0;
    TFAstro::AltAzToEquat(p.Number(0), p.Number(1), p.Number(2), p.Number(3), JdArgument(p, 4), ra, dec);
    SetPair(p, ra, dec);
}

void FnCulmination(TFuncParams& p)
{
    p.Result->SetNumber(
        TFAstro::Culmination(p.Number(0), p.Number(1), p.Number(2), p.Number(3), JdArgument(p, 4)));
}

void FnSideralTime(TFuncParams& p)
{
    p.Result->SetNumber(TFAstro::SideralTime(p.Number(0), JdArgument(p, 1)));
}

void FnHourAngle(TFuncParams& p)
{
    p.Result->SetNumber(TFAstro::HourAngle(p.Number(0), p.Number(1), JdArgument(p, 2)));
}

// The coordinates are taken by value, and Precession changes these copies in place; the changed
// values become the two results. The right ascension is in hours both before and after.
void Precess(TFuncParams& p, double jdFrom, double jdTo, double raHours, double dec)
{
    TFAstro::Precession(jdFrom, jdTo, raHours, dec);
    SetPair(p, raHours, dec);
}

void FnPrecession(TFuncParams& p)
{
    Precess(p, p.Number(0), p.Number(1), p.Number(2), p.Number(3));
}

void FnPrecessionJNow(TFuncParams& p)
{
    // From J2000 to the present. "precessionj2000" is the way back, with the two dates exchanged,
    // so swapping them in one place only would break the pair.
    Precess(p, kJ2000, TFAstro::NowJD(), p.Number(0), p.Number(1));
}

void FnPrecessionJ2000(TFuncParams& p)
{
    Precess(p, TFAstro::NowJD(), kJ2000, p.Number(0), p.Number(1));
}

void FnObjectCoordinates(TFuncParams& p)
{
    double ra = 0.0, dec = 0.0, magnitude = 0.0;
    // The lookup also yields the magnitude, which is dropped here. "objectmagnitude" repeats the
    // whole lookup to get it, so a script that wants both pays for two.
    TFAstro::ObjectCoordinates(p.TextUtf8(0), ra, dec, magnitude);
    SetPair(p, ra, dec);
}

void FnObjectMagnitude(TFuncParams& p)
{
    double ra = 0.0, dec = 0.0, magnitude = 0.0;
    TFAstro::ObjectCoordinates(p.TextUtf8(0), ra, dec, magnitude);
    p.Result->SetNumber(magnitude);
}

void FnStringToFilename(TFuncParams& p)
{
    p.Result->SetTextUtf8(TFAstro::StringToFilename(p.TextUtf8(0)));
}

void FnObjectName(TFuncParams& p)
{
    p.Result->SetTextUtf8(TFAstro::ObjectName(p.TextUtf8(0)));
}

// The date is optional where a signature offers a second form with one more "n", as in "nn|nnn",
// and in "|n", which also allows no argument. Such a row must match the index its function gives
// to JdArgument: index 2 belongs to "nn|nnn" and index 4 to "nnnn|nnnnn".
const TBuiltinRow kAstronomyRows[] = {
    {"jd", FnJd, ""},
    {"datetojd", FnDateToJd, "nnn"},
    {"jdtodate", FnJdToDate, "n"},
    {"jdtodateiso", FnJdToDateIso, "n"},
    {"utdatetime", FnUtDateTime, "|n"},
    {"ltbias", FnLtBias, ""},
    {"ra$|ratostring", FnRaToString, "n"},
    {"dec$|dectostring", FnDecToString, "n"},
    {"stringtoradec", FnStringToRadec, "s"},
    {"moonradec", FnMoonRadec, "n"},
    {"sunradec", FnSunRadec, "n"},
    {"distancefrommoon", FnDistanceFromMoon, "nn|nnn"},
    {"distancefromsun", FnDistanceFromSun, "nn|nnn"},
    {"distanceequat", FnDistanceEquat, "nnnn"},
    {"equattoaltaz", FnEquatToAltAz, "nnnn|nnnnn"},
    {"altaztoequat", FnAltAzToEquat, "nnnn|nnnnn"},
    {"culmination", FnCulmination, "nnnn|nnnnn"},
    {"sideraltime", FnSideralTime, "n|nn"},
    {"hourangle", FnHourAngle, "nn|nnn"},
    {"precession", FnPrecession, "nnnn"},
    {"precessionjnow", FnPrecessionJNow, "nn"},
    {"precessionj2000", FnPrecessionJ2000, "nn"},
    {"objectcoordinates", FnObjectCoordinates, "s", nullptr, bcFiles},
    {"objectmagnitude", FnObjectMagnitude, "s", nullptr, bcFiles},
    {"stringtofilename", FnStringToFilename, "s"},
    {"objectname", FnObjectName, "s"},
};

} // namespace

const TBuiltinFamily kGeneralAstronomyFunctions{"astronomy", bsGeneral, kAstronomyRows};

} // namespace ov
