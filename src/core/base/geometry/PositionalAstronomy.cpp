/*
 * Converts between sky coordinates and times for observing, and derives the windows and grid steps
 * of charts. Sidereal time feeds the hour angle and the horizon conversions, and these in turn
 * drive the searches for transit and setting, which compare altitudes at trial times instead of
 * solving an equation. Degree-based functions convert to radians for the trigonometry and back for
 * their results. No state is kept between calls.
 */
#include "base/geometry/PositionalAstronomy.h"

#include "base/NumericHelpers.h"
#include "base/geometry/AngleUnits.h"
#include "vcl/Rounding.h"

#include <array>
#include <cmath>
#include <numbers>

namespace ov {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kArcsecToRad = kRadPerDeg / 3600.0;
// Julian days per millennium: the precession polynomials run in millennia.
constexpr double kDaysPerMillennium = 365250.0;
constexpr double kVisibilityMargin = 0.58;
constexpr int32_t kTransitRounds = 15;
constexpr double kSettingFinest = 0.00005;

// Seconds of time, from one hour down to one second. The largest comes first, so NearestStep
// settles a tie on the coarser step.
constexpr std::array<double, 19> kRAGridSteps = {3600, 1800, 1200, 900, 600, 360, 240, 180, 120, 60,
                                                 30,   20,   15,   10,  5,   4,   3,   2,   1};
// Arcseconds, from 15 degrees down to 10 arcseconds, in the same falling order.
constexpr std::array<double, 19> kDecGridSteps = {
    54000, 36000, 18000, 10800, 7200, 3600, 1800, 1200, 900, 600, 360, 300, 240, 180, 120, 60, 30, 20, 10};

// The sign of x survives: -1.25 gives -0.25. Callers that need a positive fraction add the missing
// turn themselves.
double Frac(double x)
{
    return x - std::trunc(x);
}

// Rounding can carry a computed sine slightly past 1, where arcsin has no value.
double Clamp1(double x)
{
    return ClampReal(x, -1.0, 1.0);
}

// Brings X into [0, Period) by whole periods.
double WrapPeriod(double x, double period)
{
    if (!std::isfinite(x)) return x;
    x = std::fmod(x, period);
    if (x < 0.0) x += period;
    if (x >= period) x -= period;
    return x;
}

// The step of Steps closest to Target by ratio; the earlier step on ties.
double NearestStep(const std::array<double, 19>& steps, double target)
{
    double best = steps[0];
    double bestRatio = HUGE_VAL;
    for (const double s : steps) {
        // The larger quotient is at least 1 and measures distance by ratio. For target 465, step
        // 600 gives 1.290 and step 360 gives 1.292, so 600 wins although 360 is nearer by
        // difference.
        const double ratio = std::max(s / target, target / s);
        if (ratio < bestRatio) {
            bestRatio = ratio;
            best = s;
        }
    }
    return best;
}

} // namespace

// Rotates the position through the three precession angles zeta, theta and z. T places the
// starting epoch relative to J2000 and t is the span to cover, so equal epochs give zero angles.
void PrecessCoords(double jdFrom, double jdTo, double& ra, double& dec)
{
    const double T = (jdFrom - kJ2000) / kDaysPerMillennium;
    const double t = (jdTo - jdFrom) / kDaysPerMillennium;
    const double base = 23062.181 + 139.656 * T - 0.139 * T * T;
    const double zeta = (base * t + (30.188 - 0.344 * T) * t * t + 17.998 * t * t * t) * kArcsecToRad;
    const double z = (base * t + (109.468 + 0.066 * T) * t * t + 18.203 * t * t * t) * kArcsecToRad;
    const double theta =
        ((20043.109 - 85.33 * T - 0.217 * T * T) * t - (42.665 + 0.217 * T) * t * t - 41.833 * t * t * t) *
        kArcsecToRad;
    // Both inputs are captured in d and a before dec and ra are overwritten with the results.
    const double d = dec * kRadPerDeg;
    const double a = ra * kRadPerDeg + zeta;
    const double sinDec = Clamp1(std::sin(theta) * std::cos(d) * std::cos(a) + std::cos(theta) * std::sin(d));
    const double raOut =
        z + std::atan2(std::cos(d) * std::sin(a),
                       std::cos(theta) * std::cos(d) * std::cos(a) - std::sin(theta) * std::sin(d));
    dec = std::asin(sinDec) * kDegPerRad;
    ra = WrapPeriod(raOut * kDegPerRad, 360.0);
}

void PrecessToJ2000(double jd, double& ra, double& dec)
{
    PrecessCoords(jd, kJ2000, ra, dec);
}

void PrecessFromJ2000(double jd, double& ra, double& dec)
{
    PrecessCoords(kJ2000, jd, ra, dec);
}

double SiderealTimeGMST(double jd)
{
    const double d = jd - kJ2000;
    const double T = d / 36525.0;
    const double gmst = 280.46061837 + 360.98564736629 * d + 0.000387933 * T * T - T * T * T / 38710000.0;
    // Frac keeps the sign, so an angle before the zero point comes out negative and needs one turn
    // added.
    double f = Frac(gmst / 360.0);
    if (f < 0.0) f += 1.0;
    return f * 360.0;
}

double SiderealTimeLocal(double jd, double longitude)
{
    double s = SiderealTimeGMST(jd) + longitude;
    // One correction is enough for longitudes from -360 to 360, because GMST already lies in [0,
    // 360).
    if (s >= 360.0)
        s -= 360.0;
    else if (s < 0.0)
        s += 360.0;
    return s;
}

double HourAngleDeg(double ra, double longitude, double jd)
{
    // The remainder lies between -360 and 360 and is then folded to the shorter side. Local
    // sidereal time 10 and RA 350 give -340, which becomes 20.
    double h = Frac((SiderealTimeGMST(jd) + longitude - ra) / 360.0) * 360.0;
    if (h < -180.0) h += 360.0;
    if (h > 180.0) h -= 360.0;
    return h;
}

void EquToHor(double ra, double dec, double longitude, double latitude, double jd, double& az, double& alt)
{
    const double h = (SiderealTimeGMST(jd) + longitude - ra) * kRadPerDeg;
    const double phi = latitude * kRadPerDeg;
    const double delta = dec * kRadPerDeg;
    // The arctangent counts azimuth from the south, so 180 degrees are added. An object due south
    // has h = 0 and a positive second argument, which gives 0 + 180 = 180.
    az = std::atan2(std::sin(h), std::cos(h) * std::sin(phi) - std::tan(delta) * std::cos(phi)) * kDegPerRad +
         180.0;
    if (az >= 360.0) az -= 360.0;
    alt = std::asin(Clamp1(std::sin(phi) * std::sin(delta) + std::cos(phi) * std::cos(delta) * std::cos(h))) *
          kDegPerRad;
}

void HorToEqu(double az, double alt, double longitude, double latitude, double jd, double& ra, double& dec)
{
    // Takes off the 180 degrees that EquToHor adds, so the formulas below again count from the
    // south.
    const double a = (az - 180.0) * kRadPerDeg;
    const double h = alt * kRadPerDeg;
    const double phi = latitude * kRadPerDeg;
    const double ha = std::atan2(std::sin(a), std::cos(a) * std::sin(phi) + std::tan(h) * std::cos(phi));
    dec = std::asin(Clamp1(std::sin(phi) * std::sin(h) - std::cos(phi) * std::cos(h) * std::cos(a))) *
          kDegPerRad;
    ra = WrapPeriod(SiderealTimeGMST(jd) + longitude - ha * kDegPerRad, 360.0);
}

void EquToHorRefracted(double ra, double dec, double longitude, double latitude, double jd, double& az,
                       double& alt)
{
    EquToHor(ra, dec, longitude, latitude, jd, az, alt);
    alt = RefractAltitude(alt);
}

double RefractAltitude(double h)
{
    // At 75 degrees the lift has shrunk to about 0.0000004 degree, so the cut leaves no noticeable
    // step.
    if (h >= 75.0 || h <= -75.0) return h;
    return h + 12.0 / (h * h * h * h + 20.0);
}

double AirmassPickering(double h)
{
    // The negated test also sends NaN to 0.0001. That floor limits the airmass to about 38.7.
    if (!(h >= 0.0001)) h = 0.0001;
    return 1.0 / std::sin((h + 244.0 / (165.0 + 47.0 * std::pow(h, 1.1))) * kRadPerDeg);
}

// Narrows a window of 0.9 day around jd by comparing the altitudes at its ends. The half at the
// lower end is dropped, and the higher end moves out by 5 % of the width so that a peak just
// outside is not lost. Each round leaves 0.55 of the width, so 15 rounds end at about 0.0001 day,
// or 10 seconds.
double FindTransitTime(double ra, double dec, double longitude, double latitude, double jd)
{
    double lo = jd - 0.45;
    double hi = jd + 0.45;
    double candidate = jd;
    for (int32_t round = 0; round < kTransitRounds; ++round) {
        double az, altLo, altHi;
        EquToHor(ra, dec, longitude, latitude, lo, az, altLo);
        EquToHor(ra, dec, longitude, latitude, hi, az, altHi);
        const double w = hi - lo;
        if (altLo > altHi) {
            hi -= w / 2.0;
            lo -= 0.05 * w;
            candidate = hi;
        } else {
            lo += w / 2.0;
            hi += 0.05 * w;
            candidate = lo;
        }
    }
    return candidate;
}

double FindSettingTime(double ra, double dec, double longitude, double latitude, double jd)
{
    double result = jd + 0.25;
    double step = 0.25;
    double now = jd;
    double az, reference;
    EquToHorRefracted(ra, dec, longitude, latitude, jd, az, reference);
    for (;;) {
        double alt;
        EquToHorRefracted(ra, dec, longitude, latitude, now + step, az, alt);
        // Written so that a NaN position narrows the step and ends the search.
        if (!(alt < reference) || alt < 0.0 || az < 180.0) {
            // The steps run 0.25, 0.0625 and so on down to about 0.000061 day; the next quarter
            // falls below the limit and ends the search.
            step /= 4.0;
            if (step <= kSettingFinest) break;
        } else {
            reference = alt;
            now += step;
            result = now;
        }
    }
    return result;
}

bool NeverRises(double dec, double latitude)
{
    // At latitude 50 this holds for declinations of -40.58 and below. The second return mirrors it
    // for the south.
    if (latitude >= 0.0) return latitude - 90.0 >= dec + kVisibilityMargin;
    return dec - kVisibilityMargin >= latitude + 90.0;
}

bool IsCircumpolar(double dec, double latitude)
{
    // The margin works in the object's favour here: at latitude 50, declination 39.42 already
    // counts as circumpolar.
    if (latitude >= 0.0) return dec + kVisibilityMargin >= 90.0 - latitude;
    return -90.0 - latitude >= dec - kVisibilityMargin;
}

void NormalizeRADec(double& raHours, double& dec)
{
    raHours = WrapPeriod(raHours, 24.0);
    dec = ClampReal(dec, -90.0, 90.0);
}

double AngularDistanceDeg(double ra1, double ra2, double dec1, double dec2)
{
    return AngularDistanceRad(ra1 * kRadPerDeg, ra2 * kRadPerDeg, dec1 * kRadPerDeg, dec2 * kRadPerDeg) *
           kDegPerRad;
}

double FlatSkyDistanceDeg(double ra1, double ra2, double dec1, double dec2)
{
    double dra = std::fabs(ra1 - ra2);
    // Right ascensions 350 and 10 differ by 340, which becomes 20. This relies on both lying
    // within one turn.
    if (dra > 180.0) dra = 360.0 - dra;
    dra *= std::cos((dec1 + dec2) / 2.0 * kRadPerDeg);
    const double ddec = dec1 - dec2;
    return std::sqrt(dra * dra + ddec * ddec);
}

double PositionAngleRad(double ra1, double ra2, double dec1, double dec2)
{
    double dra = ra1 - ra2;
    if (dra > kPi)
        dra -= 2.0 * kPi;
    else if (dra <= -kPi)
        dra += 2.0 * kPi;
    // RA grows towards the east, so a positive dra means that point 2 lies to the west, at angle
    // 0.
    return std::atan2(dec2 - dec1, dra * std::cos((dec1 + dec2) / 2.0));
}

double PositionAngleNorthRad(double ra1, double ra2, double dec1, double dec2)
{
    // A quarter turn moves the zero from west to north: north goes from pi/2 to 0 and east from pi
    // to pi/2.
    double pa = PositionAngleRad(ra1, ra2, dec1, dec2) - kPi / 2.0;
    if (pa < -kPi) pa += 2.0 * kPi;
    return pa;
}

void SunPositionLow(double jd, double& ra, double& dec)
{
    constexpr double kCosEps = 0.91748206207;
    constexpr double kSinEps = 0.39777715593;
    const double d = jd - kJ2000;
    const double g = (357.529 + 0.98560028 * d) * kRadPerDeg;
    // The last term takes off about 0.014 degree a year for precession, which refers the longitude
    // to J2000.
    const double lambda = (280.461 + 0.98564736 * d + 1.915 * std::sin(g) + 0.020 * std::sin(2.0 * g) -
                           0.0000382025691227735 * d) *
                          kRadPerDeg;
    ra = std::atan2(std::sin(lambda) * kCosEps, std::cos(lambda));
    if (ra < 0.0) ra += 2.0 * kPi;
    dec = std::asin(std::sin(lambda) * kSinEps);
}

// Clips the segment to the x range of the rectangle, then compares the y range of what remains.
// The segment (0, 0)-(10, 10) against x 4..6, y 8..9 keeps only y 4..6 and misses, although the
// bounding boxes overlap.
bool SegmentIntersectsRect(double x1, double y1, double x2, double y2, double left, double top, double right,
                           double bottom)
{
    OrderFloat(left, right);
    OrderFloat(top, bottom);
    const double xa = std::max(std::min(x1, x2), left);
    const double xb = std::min(std::max(x1, x2), right);
    if (xa > xb) return false;
    double ya = std::min(y1, y2);
    double yb = std::max(y1, y2);
    // A nearly vertical segment keeps its full y range, because the slope would divide by almost
    // nothing.
    if (std::fabs(x2 - x1) > 1e-7) {
        const double slope = (y2 - y1) / (x2 - x1);
        ya = y1 + (xa - x1) * slope;
        yb = y1 + (xb - x1) * slope;
        OrderFloat(ya, yb);
    }
    return ya <= bottom && yb >= top;
}

void RAWindowForField(double r, double ra0, double cosDec, double& raStart, double& raWidth)
{
    raWidth = std::min(3.0 * r / (std::fabs(cosDec) + 0.0001), 359.999);
    // The start is not wrapped: RA 1 with a width of 6 starts at -2.
    raStart = ra0 - raWidth / 2.0;
}

void DecWindowForField(double r, double dec0, double& decLo, double& decHi)
{
    const double m = 0.05 * r;
    decLo = ClampReal(dec0 - r, m - 90.0, 90.0);
    // For r = 2 about declination 89, the window runs from 87 to 89.9.
    decHi = ClampReal(dec0 + r, -90.0, 90.0 - m);
}

double RAGridStep(double g, double cosDec)
{
    // Dividing by 3600 gives hours and the factor 15 makes them degrees. With g = 10 on the
    // equator the target is about 650 seconds, the nearest step 600, and the result 2.5 degrees.
    return NearestStep(kRAGridSteps, 65.0 * g / (std::fabs(cosDec) + 0.0001)) / 3600.0 * 15.0;
}

double DecGridStep(double g)
{
    // With g = 10 the target 9050 is nearest to 10800, which gives 3 degrees.
    return NearestStep(kDecGridSteps, 905.0 * g) / 3600.0;
}

double RoundToMultiple(double a, double b)
{
    // With b = 2, a = 5 gives 4 and a = 7 gives 8.
    return RoundFloatSafe(a / b) * b;
}

} // namespace ov
