/*
 * Computes apparent places, distances and magnitudes of the Sun, the planets and Pluto, and the
 * observer's offset from the Earth's centre. PlanetRaDec is the main path: it takes a heliocentric
 * position, corrects it for light time, subtracts the Earth and turns the result to the equator
 * before subtracting the observer. Its caller supplies the Earth as an ecliptic vector, from
 * EarthHeliocentricEcliptic, and the observer as an equatorial one, from ObserverPositionVector;
 * swapping the frames gives wrong places without any error. Vectors are in AU and refer to J2000.
 */
#include "atlas/PlanetaryTheory.h"

#include "atlas/PlanetSeries.h"
#include "base/geometry/AngleUnits.h"
#include "vcl/EOrvetica.h"
#include "vcl/Rounding.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ov {

namespace {

// Computed during static initialization, so the rotations below must not be called from the
// initializers of globals in other source files, where these may still be zero.
const double kSinEpsJ2000 = std::sin(kObliquityJ2000Deg * kRadPerDeg);
const double kCosEpsJ2000 = std::cos(kObliquityJ2000Deg * kRadPerDeg);

// Meeus' table 37.A, its first 24 rows: multipliers of J, S and P, then the
// sine and cosine coefficients of longitude and latitude (1e-6 degree) and of
// the radius vector (1e-7 AU).
struct TPlutoTerm
{
    int8_t J, S, P;
    int32_t LonA, LonB, LatA, LatB, RadA, RadB;
};

constexpr TPlutoTerm kPlutoTerms[24] = {
    {0, 0, 1, -19799805, 19850055, -5452852, -14974862, 66865439, 68951812},
    {0, 0, 2, 897144, -4954829, 3527812, 1672790, -11827535, -332538},
    {0, 0, 3, 611149, 1211027, -1050748, 327647, 1593179, -1438890},
    {0, 0, 4, -341243, -189585, 178690, -292153, -18444, 483220},
    {0, 0, 5, 129287, -34992, 18650, 100340, -65977, -85431},
    {0, 0, 6, -38164, 30893, -30697, -25823, 31174, -6032},
    {0, 1, -1, 20442, -9987, 4878, 11248, -5794, 22161},
    {0, 1, 0, -4063, -5071, 226, -64, 4601, 4032},
    {0, 1, 1, -6016, -3336, 2030, -836, -1729, 234},
    {0, 1, 2, -3956, 3039, 69, -604, -415, 702},
    {0, 1, 3, -667, 3572, -247, -567, 239, 723},
    {0, 2, -2, 1276, 501, -57, 1, 67, -67},
    {0, 2, -1, 1152, -917, -122, 175, 1034, -451},
    {0, 2, 0, 630, -1277, -49, -164, -129, 504},
    {1, -1, 0, 2571, -459, -197, 199, 480, -231},
    {1, -1, 1, 899, -1449, -25, 217, 2, -441},
    {1, 0, -3, -1016, 1043, 589, -248, -3359, 265},
    {1, 0, -2, -2343, -1012, -269, 711, 7856, -7832},
    {1, 0, -1, 7042, 788, 185, 193, 36, 45763},
    {1, 0, 0, 1199, -338, 315, 807, 8663, 8547},
    {1, 0, 1, 418, -67, -130, -43, -809, -769},
    {1, 0, 2, 120, -274, 5, 3, 263, -144},
    {1, 0, 3, -60, -159, 2, 17, -126, 32},
    {1, 0, 4, -82, -29, 2, 5, -35, -16},
};

// Absolute magnitudes of bodies 1 to 9 (single precision, as the phase
// terms were fitted to them).
constexpr float kAbsoluteMagnitude[9] = {-0.42f, -4.40f, -26.7f, -1.52f, -9.40f,
                                         -8.85f, -7.19f, -6.87f, -1.0f};

double BodyVectorLength(const TD3Vector& v)
{
    return std::sqrt(v.X * v.X + v.Y * v.Y + v.Z * v.Z);
}

// The heliocentric ecliptic J2000 position of body Index; body 3 gives the
// Earth, which the caller turns into the Sun.
TD3Vector HeliocentricEcliptic(int32_t index, double jd)
{
    // Pluto's own series already gives ecliptic J2000 coordinates, so it skips the frame change
    // that the planets need.
    if (index == 9) return PlutoPosition(jd);
    TD3Vector p = PlanetPosition(index, jd);
    VSOPToEclipticJ2000(p.X, p.Y, p.Z);
    return p;
}

// Takes the phase angle i in degrees: Mars at 40 degrees becomes 0.016 * 40 = 0.64 magnitudes
// fainter. Bodies without a case get no correction, and the date matters to body 6 alone.
double PhaseMagnitudeTerm(int32_t index, double i, double jd)
{
    switch (index) {
    case 1:
        return 0.038 * i - 0.000273 * i * i + 0.000002 * i * i * i;
    case 2:
        return 0.0009 * i + 0.000239 * i * i - 0.00000065 * i * i * i;
    case 4:
        return 0.016 * i;
    case 5:
        return 0.005 * i;
    case 6:
        // The periodic part stays within 0.4 either way, so with the constant it shifts the
        // magnitude by -1.0 to -0.2.
        return 0.044 * i + PeriodicCorrection(jd) - 0.6;
    default:
        return 0.0;
    }
}

} // namespace

// Expects vectors in the VSOP87 frame: besides the tilt of the ecliptic, the matrix holds the tiny
// rotation to the FK5 equator. Vectors already in the J2000 ecliptic go through
// EclipticToEquatorialRect instead.
TD3Vector EclipticToEquatorialJ2000(double x, double y, double z)
{
    return {x + 0.00000044036 * y - 0.000000190919 * z,
            -0.000000479966 * x + 0.917482137087 * y - 0.397776982902 * z,
            0.397776982902 * y + 0.917482137087 * z};
}

// Goes to the equator with the frame's own matrix and back with the plain obliquity, which leaves
// just the small difference between the two frames. The arguments are overwritten only after both
// results exist.
void VSOPToEclipticJ2000(double& x, double& y, double& z)
{
    const TD3Vector e = EclipticToEquatorialJ2000(x, y, z);
    const TD3Vector c = EclipticFromEquatorial(e.X, e.Y, e.Z);
    x = c.X;
    y = c.Y;
    z = c.Z;
}

// Rotates about the X axis by the obliquity, so the celestial pole (0, 0, 1) becomes (0, sin,
// cos). EclipticToEquatorialRect is the exact inverse.
TD3Vector EclipticFromEquatorial(double x, double y, double z)
{
    return {x, y * kCosEpsJ2000 + z * kSinEpsJ2000, -y * kSinEpsJ2000 + z * kCosEpsJ2000};
}

TD3Vector EclipticToEquatorialRect(double x, double y, double z)
{
    return {x, y * kCosEpsJ2000 - z * kSinEpsJ2000, y * kSinEpsJ2000 + z * kCosEpsJ2000};
}

TD3Vector SunEquatorialRect(double jd)
{
    const TD3Vector earth = PlanetPosition(3, jd);
    return EclipticToEquatorialJ2000(-earth.X, -earth.Y, -earth.Z);
}

// Gives radians, unlike PlanetRaDec, which returns degrees. No light time is applied.
void SunRaDec(double jd, double& ra, double& dec)
{
    const TD3Vector s = SunEquatorialRect(jd);
    ra = std::atan2(s.Y, s.X);
    // atan2 gives -pi to pi, so -0.5 becomes 5.783.
    if (ra < 0.0) ra += 2.0 * std::numbers::pi;
    dec = std::atan2(s.Z, std::sqrt(s.X * s.X + s.Y * s.Y));
}

// Reverses the Sun's vector after turning it to the J2000 ecliptic, which puts the Earth in the
// same frame as the bodies it is subtracted from.
TD3Vector EarthHeliocentricEcliptic(double jd)
{
    const TD3Vector s = SunEquatorialRect(jd);
    const TD3Vector e = EclipticFromEquatorial(s.X, s.Y, s.Z);
    return {-e.X, -e.Y, -e.Z};
}

TBodyPosition PlanetRaDec(int32_t index, double jd, const TD3Vector& earth, const TD3Vector& observer)
{
    if (index < 1 || index > 9) throw EOrvetica("PlanetRADEC index");
    TD3Vector p;
    double tau = 0.0, delta = 0.0;
    // The first pass uses the date itself to find a distance, the second moves the body back by
    // the light time over it. At 5 AU that is about 0.029 days. The Earth stays where the caller
    // put it.
    for (int pass = 0; pass < 2; ++pass) {
        p = HeliocentricEcliptic(index, jd - tau);
        delta = BodyVectorLength({p.X - earth.X, p.Y - earth.Y, p.Z - earth.Z});
        tau = delta * kLightTimePerAU;
    }
    const double r = BodyVectorLength(p);
    TBodyPosition result;
    double mag = kAbsoluteMagnitude[index - 1];
    // Body 3 stands for the Sun, as the reversed vector of the Earth. Its delta is zero when the
    // caller's Earth is for the same date, so the phase formula, which divides by delta, must not
    // be reached.
    if (index == 3) {
        p = {-p.X, -p.Y, -p.Z};
        result.Distance = r;
    } else {
        p = {p.X - earth.X, p.Y - earth.Y, p.Z - earth.Z};
        // The law of cosines with the distance from Sun to Earth taken as 1 AU: r = 1.5 and delta
        // = 0.5 give a cosine of 1, a fully lit disc. The clamp keeps acos from returning NaN when
        // rounding or that approximation passes 1.
        const double cosI = std::clamp((r * r + delta * delta - 1.0) / (2.0 * r * delta), -1.0, 1.0);
        const double i = std::acos(cosI) / kRadPerDeg;
        // Jupiter at r = 5 and delta = 4 with no phase gives -9.40 + 5 log10(20) = -2.895, rounded
        // below to -2.9.
        mag += 5.0 * std::log10(r * delta) + PhaseMagnitudeTerm(index, i, jd);
        result.Distance = delta;
    }
    TD3Vector q = EclipticToEquatorialRect(p.X, p.Y, p.Z);
    // The observer's vector is equatorial, so it can be subtracted only after the rotation.
    // Distance and magnitude were set before it and remain geocentric.
    q = {q.X - observer.X, q.Y - observer.Y, q.Z - observer.Z};
    result.Dec = std::atan2(q.Z, std::sqrt(q.X * q.X + q.Y * q.Y)) / kRadPerDeg;
    double ra = std::atan2(q.Y, q.X);
    if (ra < 0.0) ra += 2.0 * std::numbers::pi;
    result.RA = ra / kRadPerDeg;
    result.Mag = RoundClamped(mag * 10.0) / 10.0;
    return result;
}

TD3Vector PlutoPosition(double jd)
{
    // Counts Julian centuries, not the millennia of the planet series.
    const double T = (jd - 2451545.0) / 36525.0;
    const double J = 34.35 + 3034.9057 * T, S = 50.08 + 1222.1138 * T, P = 238.96 + 144.96 * T;
    double sl = 0.0, sb = 0.0, sr = 0.0;
    for (const TPlutoTerm& t : kPlutoTerms) {
        // The row {1, 0, -1} at T = 0 gives 34.35 - 238.96 = -204.61 degrees.
        const double a = (t.J * J + t.S * S + t.P * P) * kRadPerDeg;
        const double sa = std::sin(a), ca = std::cos(a);
        sl += t.LonA * sa + t.LonB * ca;
        sb += t.LatA * sa + t.LatB * ca;
        sr += t.RadA * sa + t.RadB * ca;
    }
    // The periodic sum is added to the mean motion. fmod may leave a negative angle, which does
    // not matter to the sine and cosine below.
    const double l = std::fmod(238.9581 + 144.96 * T + sl * 1e-6, 360.0) * kRadPerDeg;
    const double b = std::clamp(-3.9082 + sb * 1e-6, -90.0, 90.0) * kRadPerDeg;
    const double r = 40.724135 + sr * 1e-7;
    return {r * std::cos(b) * std::cos(l), r * std::cos(b) * std::sin(l), r * std::sin(b)};
}

// A cosine of 5379.61 days that peaks at 0.4 on JD 2455055 and fades on both sides: after 100
// periods its amplitude is down to 0.4 / e, about 0.15.
double PeriodicCorrection(double jd)
{
    const double t = (jd - 2455055.0) / 5379.61;
    return 0.4 * std::cos(2.0 * std::numbers::pi * t) * std::exp(-t * t / 10000.0);
}

TD3Vector ObserverPositionVector(double longitude, double latitude, bool geocentric, double jd)
{
    if (geocentric) return {};
    const double phi = latitude * kRadPerDeg;
    // The distance from the Earth's centre at sea level, as the height of the site is not taken
    // into account: the factor is 1.0000 at the equator and 0.99665 at the poles.
    const double rho =
        (0.9983271 + 0.0016764 * std::cos(2.0 * phi) - 0.0000035 * std::cos(4.0 * phi)) * kEarthRadiusAU;
    // Turns the geographic latitude into the geocentric one. The difference vanishes at the
    // equator and the poles and reaches 0.19 degrees at latitude 45.
    const double phiC = phi - 0.003358449813150089 * std::sin(2.0 * phi);
    // The sidereal time places the site on the equator of the date; the
    // bodies are J2000 vectors, so the site is precessed back to J2000
    // before anyone subtracts it (some 25" of the Moon's shift in 2026).
    double ra = SiderealTimeDegObserver(jd) + longitude;
    // The precession works in degrees and changes both angles in place, hence the conversions
    // before and after it.
    double dec = phiC / kRadPerDeg;
    PrecessToJ2000(jd, ra, dec);
    ra *= kRadPerDeg;
    dec *= kRadPerDeg;
    return {rho * std::cos(dec) * std::cos(ra), rho * std::cos(dec) * std::sin(ra), rho * std::sin(dec)};
}

} // namespace ov
