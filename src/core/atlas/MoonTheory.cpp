/*
 * Computes the Moon's place from truncated periodic series and derives its phase and magnitude.
 * MoonPosition sums the tables into geocentric ecliptic coordinates of date; MoonTopocentricRaDec
 * passes these through PrecessEclipticToJ2000, rotates them to the equator, subtracts the site
 * vector and adds a magnitude. MoonRaDecForObserver supplies that site from the global options.
 * The phase comes in two independent ways: MeanLunationPhase counts mean months from the date
 * alone, while LunationPhase compares given positions of Sun and Moon.
 */
#include "atlas/MoonTheory.h"

#include "base/geometry/AngleUnits.h"
#include "base/options/TOVOptions.h"
#include "vcl/Rounding.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ov {

namespace {

// Meeus' table 47.A, first 52 rows: multipliers of D, M, M' and F, the sine
// coefficient of the longitude (1e-6 degree) and the cosine coefficient of
// the distance (1e-3 km).
struct TMoonLRTerm
{
    // A row's argument is the sum of these multipliers times the four angles: 2, 0, -1, 0 stands
    // for 2D - M'.
    int16_t D, M, Mp, F;
    int32_t L, R;
};

// clang-format off
constexpr TMoonLRTerm kMoonLRTerms[52] = {
    {0, 0, 1, 0, 6288774, -20905355},
    {2, 0, -1, 0, 1274027, -3699111},
    {2, 0, 0, 0, 658314, -2955968},
    {0, 0, 2, 0, 213618, -569925},
    {0, 1, 0, 0, -185116, 48888},
    {0, 0, 0, 2, -114332, -3149},
    {2, 0, -2, 0, 58793, 246158},
    {2, -1, -1, 0, 57066, -152138},
    {2, 0, 1, 0, 53322, -170733},
    {2, -1, 0, 0, 45758, -204586},
    {0, 1, -1, 0, -40923, -129620},
    {1, 0, 0, 0, -34720, 108743},
    {0, 1, 1, 0, -30383, 104755},
    {2, 0, 0, -2, 15327, 10321},
    {0, 0, 1, 2, -12528, 0},
    {0, 0, 1, -2, 10980, 79661},
    {4, 0, -1, 0, 10675, -34782},
    {0, 0, 3, 0, 10034, -23210},
    {4, 0, -2, 0, 8548, -21636},
    {2, 1, -1, 0, -7888, 24208},
    {2, 1, 0, 0, -6766, 30824},
    {1, 0, -1, 0, -5163, -8379},
    {1, 1, 0, 0, 4987, -16675},
    {2, -1, 1, 0, 4036, -12831},
    {2, 0, 2, 0, 3994, -10445},
    {4, 0, 0, 0, 3861, -11650},
    {2, 0, -3, 0, 3665, 14403},
    {0, 1, -2, 0, -2689, -7003},
    {2, 0, -1, 2, -2602, 0},
    {2, -1, -2, 0, 2390, 10056},
    {1, 0, 1, 0, -2348, 6322},
    {2, -2, 0, 0, 2236, -9884},
    {0, 1, 2, 0, -2120, 5751},
    {0, 2, 0, 0, -2069, 0},
    {2, -2, -1, 0, 2048, -4950},
    {2, 0, 1, -2, -1773, 4130},
    {2, 0, 0, 2, -1595, 0},
    {4, -1, -1, 0, 1215, -3958},
    {0, 0, 2, 2, -1110, 0},
    {3, 0, -1, 0, -892, 3258},
    {2, 1, 1, 0, -810, 2616},
    {4, -1, -2, 0, 759, -1897},
    {0, 2, -1, 0, -713, -2117},
    {2, 2, -1, 0, -700, 2354},
    {2, 1, -2, 0, 691, 0},
    {2, -1, 0, -2, 596, 0},
    {4, 0, 1, 0, 549, -1423},
    {0, 0, 4, 0, 537, -1117},
    {4, -1, 0, 0, 520, -1571},
    {1, 0, -2, 0, -487, -1739},
    {2, 1, 0, -2, -399, 0},
    {0, 0, 2, -2, -381, -4421},
};
// clang-format on

// Meeus' table 47.B, first 52 rows: multipliers and the sine coefficient of
// the latitude (1e-6 degree).
struct TMoonBTerm
{
    int16_t D, M, Mp, F;
    int32_t B;
};

// clang-format off
constexpr TMoonBTerm kMoonBTerms[52] = {
    {0, 0, 0, 1, 5128122},
    {0, 0, 1, 1, 280602},
    {0, 0, 1, -1, 277693},
    {2, 0, 0, -1, 173237},
    {2, 0, -1, 1, 55413},
    {2, 0, -1, -1, 46271},
    {2, 0, 0, 1, 32573},
    {0, 0, 2, 1, 17198},
    {2, 0, 1, -1, 9266},
    {0, 0, 2, -1, 8822},
    {2, -1, 0, -1, 8216},
    {2, 0, -2, -1, 4324},
    {2, 0, 1, 1, 4200},
    {2, 1, 0, -1, -3359},
    {2, -1, -1, 1, 2463},
    {2, -1, 0, 1, 2211},
    {2, -1, -1, -1, 2065},
    {0, 1, -1, -1, -1870},
    {4, 0, -1, -1, 1828},
    {0, 1, 0, 1, -1794},
    {0, 0, 0, 3, -1749},
    {0, 1, -1, 1, -1565},
    {1, 0, 0, 1, -1491},
    {0, 1, 1, 1, -1475},
    {0, 1, 1, -1, -1410},
    {0, 1, 0, -1, -1344},
    {1, 0, 0, -1, -1335},
    {0, 0, 3, 1, 1107},
    {4, 0, 0, -1, 1021},
    {4, 0, -1, 1, 833},
    {0, 0, 1, -3, 777},
    {4, 0, -2, 1, 671},
    {2, 0, 0, -3, 607},
    {2, 0, 2, -1, 596},
    {2, -1, 1, -1, 491},
    {2, 0, -2, 1, -451},
    {0, 0, 3, -1, 439},
    {2, 0, 2, 1, 422},
    {2, 0, -3, -1, 421},
    {2, 1, -1, 1, -366},
    {2, 1, 0, 1, -351},
    {4, 0, 0, 1, 331},
    {2, -1, 1, 1, 315},
    {2, -2, 0, -1, 302},
    {0, 0, 1, 3, -283},
    {2, 1, 1, -1, -229},
    {1, 1, 0, -1, 223},
    {1, 1, 0, 1, 223},
    {0, 1, -2, -1, -220},
    {2, 1, -1, -1, -220},
    {1, 0, 1, 1, -185},
    {2, -1, -2, -1, 181},
};
// clang-format on

constexpr double kKmPerAU = 1.49598e8;
constexpr double kSynodicMonth = 29.530588853;
constexpr double kNewMoonJD = 2451550.09765;
constexpr double kPrecessionArcsecToRad = std::numbers::pi / (180.0 * 3600.0);

// The factor of the Earth's orbital eccentricity for terms in the Sun's mean
// anomaly M.
double EccentricityFactor(int16_t m, double e)
{
    // Only the size of the multiplier counts, not its sign: the row 2, -2, 0, 0 is scaled by the
    // factor squared, a row without M not at all.
    const int a = std::abs(static_cast<int>(m));
    return a == 1 ? e : a == 2 ? e * e : 1.0;
}

} // namespace

void MoonPosition(double jd, double& lambda, double& beta, double& distance)
{
    const double T = (jd - 2451545.0) / 36525.0;
    const double T2 = T * T, T3 = T2 * T, T4 = T3 * T;
    // The mean angles are in degrees and left unreduced, many turns from zero for distant dates;
    // the sines and cosines below do not mind, and only the final longitude is folded.
    const double Lp =
        218.31645 + 481267.881234 * T - 0.0015786 * T2 + 0.000001855835 * T3 - 0.000000015339 * T4;
    const double D =
        297.85019 + 445267.1114034 * T - 0.0018819 * T2 + 0.00000183194472 * T3 - 0.00000000884447 * T4;
    const double Mp =
        134.9634 + 477198.8675055 * T + 0.0087414 * T2 + 0.00001434740814 * T3 - 0.0000000679717237629 * T4;
    const double F = 93.272095 + 483202.0175233 * T - 0.0036539 * T2 - 0.0000002836074872377 * T3 +
                     0.000000001158332464584 * T4;
    const double M = 357.52911 + 35999.050291 * T - 0.0001536 * T2 + 0.000000040833 * T3;
    const double E = 1.0 - 0.002516 * T - 0.0000074 * T2;

    double sl = 0.0, sr = 0.0, sb = 0.0;
    for (const TMoonLRTerm& t : kMoonLRTerms) {
        const double a = (t.D * D + t.M * M + t.Mp * Mp + t.F * F) * kRadPerDeg;
        const double f = EccentricityFactor(t.M, E);
        sl += t.L * f * std::sin(a);
        sr += t.R * f * std::cos(a);
    }
    for (const TMoonBTerm& t : kMoonBTerms) {
        const double a = (t.D * D + t.M * M + t.Mp * Mp + t.F * F) * kRadPerDeg;
        sb += t.B * EccentricityFactor(t.M, E) * std::sin(a);
    }
    const double A1 = (119.75 + 131.849 * T) * kRadPerDeg;
    const double A2 = (53.09 + 479264.29 * T) * kRadPerDeg;
    const double A3 = (313.45 + 481266.484 * T) * kRadPerDeg;
    const double LpR = Lp * kRadPerDeg, FR = F * kRadPerDeg, MpR = Mp * kRadPerDeg;
    // These terms lie outside the tables and carry no eccentricity factor; they are in the same
    // unit of 1e-6 degree, so they must be added before the scaling below.
    sl += 3958.0 * std::sin(A1) + 1962.0 * std::sin(LpR - FR) + 318.0 * std::sin(A2);
    sb += -2235.0 * std::sin(LpR) + 382.0 * std::sin(A3) + 175.0 * std::sin(A1 - FR) +
          175.0 * std::sin(A1 + FR) + 127.0 * std::sin(LpR - MpR) - 115.0 * std::sin(LpR + MpR);

    // fmod keeps the sign of its dividend, so a negative longitude, say -30, needs a turn added to
    // become 330.
    double l = std::fmod(Lp + sl * 1e-6, 360.0);
    if (l < 0.0) l += 360.0;
    lambda = l * kRadPerDeg;
    beta = sb * 1e-6 * kRadPerDeg;
    // The sum is in metres, hence the division: the largest row alone, with M' at 0, takes
    // 20905.355 km off the constant and leaves 364095.205 km.
    distance = 385000.56 + sr / 1000.0;
}

void PrecessEclipticToJ2000(double jd, double& lambda, double& beta)
{
    const double T = (jd - 2451545.0) / 36525.0;
    // Runs from the date back to J2000.0, so it is the negative of T; on J2000.0 itself both are
    // 0, eta and p vanish, and the place comes out unchanged but for whole turns.
    const double t = (2451545.0 - jd) / 36525.0;
    const double eta = ((47.0029 - 0.06603 * T + 0.000598 * T * T) * t + (-0.03302 + 0.000598 * T) * t * t +
                        0.000060 * t * t * t) *
                       kPrecessionArcsecToRad;
    const double Pi =
        (629554.9824 + 3289.4789 * T + 0.60622 * T * T - (869.8089 + 0.50491 * T) * t + 0.03536 * t * t) *
        kPrecessionArcsecToRad;
    const double p = ((5029.0966 + 2.22226 * T - 0.000042 * T * T) * t + (1.11113 - 0.000042 * T) * t * t -
                      0.000006 * t * t * t) *
                     kPrecessionArcsecToRad;
    const double ce = std::cos(eta), se = std::sin(eta), cb = std::cos(beta), sb = std::sin(beta);
    // Everything that needs the old lambda and beta is computed before the two are overwritten.
    const double A = ce * cb * std::sin(Pi - lambda) - se * sb;
    const double B = cb * std::cos(Pi - lambda);
    const double C = ce * sb + se * cb * std::sin(Pi - lambda);
    lambda = p + Pi - std::atan2(A, B);
    // Rounding may carry C just beyond 1 near the ecliptic poles, where asin would give NaN.
    beta = std::asin(std::clamp(C, -1.0, 1.0));
}

TBodyPosition MoonTopocentricRaDec(double jd, const TD3Vector& site)
{
    double lambda, beta, km;
    MoonPosition(jd, lambda, beta, km);
    PrecessEclipticToJ2000(jd, lambda, beta);
    const double d = km / kKmPerAU;
    TD3Vector q = EclipticToEquatorialRect(d * std::cos(beta) * std::cos(lambda),
                                           d * std::cos(beta) * std::sin(lambda), d * std::sin(beta));
    // The site is subtracted while both vectors are in AU on the equator; for the nearby Moon this
    // moves the place by up to about a degree.
    q = {q.X - site.X, q.Y - site.Y, q.Z - site.Z};
    TBodyPosition result;
    result.Distance = std::sqrt(q.X * q.X + q.Y * q.Y + q.Z * q.Z);
    result.Dec = std::atan2(q.Z, std::sqrt(q.X * q.X + q.Y * q.Y)) * kDegPerRad;
    double ra = std::atan2(q.Y, q.X);
    if (ra < 0.0) ra += 2.0 * std::numbers::pi;
    result.RA = ra * kDegPerRad;
    result.Mag = MoonPhaseMagnitude(jd);
    return result;
}

void MoonRaDecForObserver(double jd, double deltaT, double& ra, double& dec)
{
    const TObservatoryOptions& site = GlobalOptions.Observatory;
    // The site vector takes the universal date, which the Earth's rotation follows, while the
    // theory takes the dynamical date; the two must not be exchanged.
    const TD3Vector s = ObserverPositionVector(site.Lon, site.Lat, !site.UseCoordinatesParallax, jd);
    const TBodyPosition p = MoonTopocentricRaDec(jd + deltaT, s);
    ra = p.RA;
    dec = p.Dec;
}

double MeanLunationPhase(double jd)
{
    // Dates before the reference new moon give a negative remainder: three days earlier is
    // -0.1016, brought to 0.8984.
    double f = std::fmod((jd - kNewMoonJD) / kSynodicMonth, 1.0);
    if (f < 0.0) f += 1.0;
    // Adding 1 to a tiny negative remainder can round to exactly 1, which is turned to 0 to keep
    // the range half open.
    return f >= 1.0 ? 0.0 : f;
}

int32_t MoonPhaseMagnitude(double jd)
{
    return RoundClamped(-8.9 * std::sin(std::numbers::pi * MeanLunationPhase(jd)) - 3.9);
}

double LunationPhase(double sunRA, double sunDec, double moonRA, double moonDec)
{
    const double e = AngularSeparation(moonRA, sunRA, moonDec, sunDec) / std::numbers::pi;
    // The separation alone cannot tell waxing from waning, so the Moon is moved back a little in
    // right ascension. If that takes it farther from the Sun, it stands west of the Sun and is
    // waning: a separation of 90 degrees gives e = 0.5 and so 0.75, otherwise 0.25.
    const double f = AngularSeparation(moonRA - 1e-6, sunRA, moonDec, sunDec) / std::numbers::pi;
    return e < f ? 1.0 - e / 2.0 : e / 2.0;
}

} // namespace ov
