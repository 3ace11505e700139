/*
 * Turns orbital elements into a heliocentric place, and such a place into sky coordinates,
 * distances and magnitudes. Each kind of orbit finds true anomaly and distance in its own way,
 * then passes both to OrbitPlaneToEcliptic, whose result has the form HeliocentricToGeocentric
 * takes. The two lookup tables are filled by the slower exact routines, KeplerIterative and
 * PhaseFunctionsHG, and only read afterwards. The one state that changes between calls is the
 * random generator, which is kept per thread.
 */
#include "atlas/KeplerOrbits.h"

#include "base/Random.h"
#include "vcl/Rounding.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <functional>
#include <numbers>
#include <thread>

namespace ov {

namespace {

constexpr int32_t kKeplerRows = 61;
constexpr int32_t kKeplerColumns = 129;
constexpr int32_t kPhaseEntries = 6001;
// sin and cos of the J2000 obliquity as the reduction to the equator uses them.
constexpr double kOrbitSinEps = 0.397777155931914;
constexpr double kOrbitCosEps = 0.917482062069182;
// 3 k / sqrt(2), for the parabola.
constexpr double kParabolaFactor = 0.03649116245;

// Holds E - M in units of 0.0001 radian. The difference equals e sin E, so with e up to 0.60 it
// stays within 6000 units and fits 16 bits.
struct TKeplerTable
{
    std::array<int16_t, kKeplerRows * kKeplerColumns> Entries{};

    TKeplerTable()
    {
        for (int32_t j = 0; j < kKeplerRows; ++j)
            for (int32_t k = 0; k < kKeplerColumns; ++k) {
                const double m = 2.0 * std::numbers::pi * k / 128.0;
                const double e = KeplerIterative(m, 0.01 * j);
                Entries[static_cast<size_t>(j * kKeplerColumns + k)] =
                    static_cast<int16_t>(RoundClamped((e - m) * 10000.0));
            }
    }
};

// Holds both phase functions in 250ths, side by side, for cosines from -0.5 (entry 0) to 1 (entry
// 6000) in steps of 1/4000. BodyMagnitude relies on this same scale and order.
struct TPhaseTable
{
    std::array<uint8_t, 2 * kPhaseEntries> Pairs{};

    TPhaseTable()
    {
        for (int32_t i = 0; i < kPhaseEntries; ++i) {
            double phi1, phi2;
            PhaseFunctionsHG(i / 4000.0 - 0.5, phi1, phi2);
            Pairs[static_cast<size_t>(2 * i)] =
                static_cast<uint8_t>(std::clamp(RoundClamped(250.0 * phi1), 0, 255));
            Pairs[static_cast<size_t>(2 * i + 1)] =
                static_cast<uint8_t>(std::clamp(RoundClamped(250.0 * phi2), 0, 255));
        }
    }
};

// Built once, on first use; a static's initialisation completes before any
// thread can see it.
const TKeplerTable& KeplerTable()
{
    static const TKeplerTable table;
    return table;
}

const TPhaseTable& PhaseTable()
{
    static const TPhaseTable table;
    return table;
}

// The random kicks of the iteration: each thread draws from its own
// generator, so the workers of a parallel run never share one.
double KeplerKick()
{
    thread_local TRandom113 generator = [] {
        TRandom113 g;
        // The mask keeps the seed between 0 and 16777215, however wide the hash is.
        g.Seed(static_cast<int32_t>(std::hash<std::thread::id>{}(std::this_thread::get_id()) & 0xFFFFFF));
        return g;
    }();
    return generator.NextFloat();
}

// The orbital-plane step shared by the three kinds of orbit.
THelioPosition OrbitPlaneToEcliptic(double nu, double r, double sinI, double cosI, double node, double peri)
{
    const double u = nu + peri;
    // atan2 keeps the right quadrant when the orbit is tilted; adding the node can carry the
    // longitude past pi, which the later sine and cosine do not mind.
    return {std::atan2(std::sin(u) * cosI, std::cos(u)) + node, std::sin(u) * sinI, r};
}

// H of e sinh H - H = Mh (Mh >= 0, e > 1): Newton's method kept inside the
// bracket [asinh(Mh / e), asinh(Mh / (e - 1))], halving where a step would
// leave it. Starts from the lower end, where the convex function is not
// above zero.
double HyperbolicAnomaly(double mh, double e)
{
    double lo = std::asinh(mh / e);
    // At this end the function is not below zero, because H <= sinh H. For Mh = 1 and e = 2 the
    // bracket is 0.481 to 0.881, and the first Newton step lands at 0.871.
    double hi = std::asinh(mh / (e - 1.0));
    double h = lo;
    for (int iteration = 0; iteration < 100; ++iteration) {
        const double f = e * std::sinh(h) - h - mh;
        if (f == 0.0) return h;
        if (f < 0.0)
            lo = h;
        else
            hi = h;
        double next = h - f / (e * std::cosh(h) - 1.0);
        // Written as a negation so that a step that is not a number is also replaced by the
        // midpoint.
        if (!(next > lo && next < hi)) next = 0.5 * (lo + hi);
        if (std::fabs(next - h) <= 1e-15 * std::max(1.0, std::fabs(h))) return next;
        h = next;
    }
    return h;
}

} // namespace

double KeplerFromTable(double m, double e)
{
    // Round(M 128 / 2 pi) and 127 folds any M onto the table; a value beyond
    // every integer (only for absurd dates) takes column 0.
    const double x = m * 128.0 / (2.0 * std::numbers::pi);
    const int64_t k = std::fabs(x) < 4e18 ? RoundInt64(x) : 0;
    // The mask works for negative M too: M = -0.05 gives k = -1 and column 127, the same place one
    // turn later.
    const int32_t column = static_cast<int32_t>(k & 127);
    const int32_t row = std::clamp(RoundClamped(100.0 * e), 0, kKeplerRows - 1);
    // The stored difference repeats every turn, so it is added to the unfolded M and E stays on
    // the same turn as M.
    double E = m + KeplerTable().Entries[static_cast<size_t>(row * kKeplerColumns + column)] * 0.0001;
    for (int step = 0; step < 2; ++step)
        E -= (E - m - e * std::sin(E)) / (1.0 - e * std::cos(E));
    return E;
}

double KeplerIterative(double m, double e)
{
    double E = m;
    for (int round = 0; round < 1000; ++round) {
        const double delta = (E - m - e * std::sin(E)) / (1.0 - e * std::cos(E));
        // With e near 1 and E near a whole turn the divisor almost vanishes and the step explodes;
        // a random shift then replaces it and the iteration goes on from there.
        if (std::fabs(delta) > 10.0) {
            E -= 2.0 * KeplerKick() - 1.0;
        } else {
            E -= delta;
            // Tested after the step is applied, so the result includes the last correction. If
            // 1000 rounds pass without this, the latest estimate is returned.
            if (std::fabs(delta) < 1e-9) return E;
        }
    }
    return E;
}

double TrueAnomalyElliptic(double m, double e)
{
    // The table's last row is e = 0.60, so larger eccentricities must take the iterative way.
    const double E = e < 0.6 ? KeplerFromTable(m, e) : KeplerIterative(m, e);
    // The half-angle form brings the result into -pi to pi whatever turn E is on. It needs e below
    // 1.
    return 2.0 * std::atan(std::sqrt((1.0 + e) / (1.0 - e)) * std::tan(E / 2.0));
}

THelioPosition EllipticOrbitPosition(double dt, double m0, double a, double e, double sinI, double cosI,
                                     double node, double peri)
{
    // The daily motion is k / a^1.5: a = 1 gives 0.0172 radian, one turn in about 365.26 days.
    const double m = m0 + dt * kGaussK / (a * std::sqrt(a));
    const double nu = TrueAnomalyElliptic(m, e);
    const double r = a * (1.0 - e * e) / (1.0 + e * std::cos(nu));
    return OrbitPlaneToEcliptic(nu, r, sinI, cosI, node, peri);
}

// Solves s^3 + 3 s = 2 h in closed form, where s is the tangent of half the true anomaly. The
// eccentricity is unnamed because a parabola's is 1; the parameters match those of
// HyperbolicOrbitPosition.
THelioPosition ParabolicOrbitPosition(double dt, double q, double, double sinI, double cosI, double node,
                                      double peri)
{
    const double h = dt * kParabolaFactor / (2.0 * q * std::sqrt(q));
    // h + sqrt(h^2 + 1), written for negative h without the cancellation.
    const double root = std::sqrt(h * h + 1.0);
    double s = std::cbrt(h >= 0.0 ? h + root : 1.0 / (root - h));
    // With y the cube root above, y - 1/y is the root of the cubic. At perihelion h = 0, so y = 1,
    // s = 0 and the distance is q.
    s = s - 1.0 / s;
    return OrbitPlaneToEcliptic(2.0 * std::atan(s), q * (1.0 + s * s), sinI, cosI, node, peri);
}

void SolveHyperbolicAnomaly(double dt, double q, double e, double& nu, double& r)
{
    // Negative for e above 1, hence the -a under the root below; e = 1 would divide by zero.
    const double a = q / (1.0 - e);
    // The motion is symmetric about perihelion, so the anomaly is solved for the absolute time and
    // the sign returns at the end.
    const double mh = std::fabs(dt * kGaussK / ((-a) * std::sqrt(-a)));
    const double h = HyperbolicAnomaly(mh, e);
    r = a * (1.0 - e * std::cosh(h));
    // Rounding can push the cosine just past 1 near perihelion, where acos would give no number.
    nu = std::acos(std::clamp(a * (std::cosh(h) - e) / r, -1.0, 1.0));
    if (dt < 0.0) nu = -nu;
}

THelioPosition HyperbolicOrbitPosition(double dt, double q, double e, double sinI, double cosI, double node,
                                       double peri)
{
    double nu, r;
    SolveHyperbolicAnomaly(dt, q, e, nu, r);
    return OrbitPlaneToEcliptic(nu, r, sinI, cosI, node, peri);
}

void HeliocentricToGeocentric(const THelioPosition& p, const TD3Vector& earth, const TD3Vector& site,
                              double& ra, double& dec, double& delta)
{
    const double cosB = std::sqrt(1.0 - p.SinBeta * p.SinBeta);
    // The site's X can be subtracted before the rotation, since turning about the X axis leaves X
    // unchanged; its Y and Z have to wait until after it.
    const double x = p.R * cosB * std::cos(p.Lambda) - earth.X - site.X;
    const double y1 = p.R * cosB * std::sin(p.Lambda) - earth.Y;
    const double z1 = p.R * p.SinBeta - earth.Z;
    const double y = y1 * kOrbitCosEps - z1 * kOrbitSinEps - site.Y;
    const double z = y1 * kOrbitSinEps + z1 * kOrbitCosEps - site.Z;
    ra = std::atan2(y, x);
    if (ra < 0.0) ra += 2.0 * std::numbers::pi;
    dec = std::atan2(z, std::sqrt(x * x + y * y));
    delta = std::sqrt(x * x + y * y + z * z);
}

// Stays in ecliptic axes, since a rotation does not change a length.
double GeocentricDistance(const THelioPosition& p, const TD3Vector& earth)
{
    const double cosB = std::sqrt(1.0 - p.SinBeta * p.SinBeta);
    const double x = p.R * cosB * std::cos(p.Lambda) - earth.X;
    const double y = p.R * cosB * std::sin(p.Lambda) - earth.Y;
    const double z = p.R * p.SinBeta - earth.Z;
    return std::sqrt(x * x + y * y + z * z);
}

void PhaseFunctionsHG(double cosAlpha, double& phi1, double& phi2)
{
    const double t = std::tan(std::acos(std::clamp(cosAlpha, -0.5, 1.0)) / 2.0);
    // The small addend keeps the logarithm finite at phase angle 0, where both functions then come
    // out as practically 1.
    const double l = std::log(t + 1e-12);
    phi1 = std::exp(-3.33 * std::exp(0.63 * l));
    phi2 = std::exp(-1.87 * std::exp(1.22 * l));
}

float FastLog10(float x)
{
    // Keeps the 8 exponent bits and the top 6 mantissa bits, dropping the sign. Doubling X adds 64
    // to n, so one step is log10(2) / 64 = 0.0047036; X = 10 gives n = 8336 and 211 steps, 0.992.
    const int32_t n = static_cast<int32_t>((std::bit_cast<uint32_t>(x) >> 17) & 0x3FFF);
    return static_cast<float>(n - 8125) * 0.004703593f;
}

int32_t BodyMagnitude(float h, float g, double earthSun, double r, double delta, bool comet)
{
    double m;
    if (comet) {
        m = h + 5.0 * std::log10(delta) + 2.5 * g * std::log10(r);
    } else {
        // The law of cosines gives the angle at the body between Sun and Earth. Earth at 1, body
        // at 2 and Delta 1 give cosine 1, the last table entry.
        const float cosAlpha =
            static_cast<float>((r * r + delta * delta - earthSun * earthSun) / (2.0 * r * delta));
        const int32_t index =
            std::clamp(RoundClamped((static_cast<double>(cosAlpha) + 0.5) * 4000.0), 0, kPhaseEntries - 1);
        const TPhaseTable& table = PhaseTable();
        // G weights the second function and 1 - G the first; 0.004 undoes the table's factor of
        // 250.
        const double phi = (g * table.Pairs[static_cast<size_t>(2 * index + 1)] +
                            (1.0f - g) * table.Pairs[static_cast<size_t>(2 * index)]) *
                           0.004;
        m = h + 5.0 * FastLog10(static_cast<float>(r * delta)) - 2.5 * FastLog10(static_cast<float>(phi));
    }
    return RoundClamped(10.0 * m);
}

void PrepareOrbitTables()
{
    // Calling the accessors is enough to construct the statics, so their results are dropped.
    KeplerTable();
    PhaseTable();
}

} // namespace ov
