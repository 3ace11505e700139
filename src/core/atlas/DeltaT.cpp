/*
 * Turns a Julian date into a decimal year and picks the expression whose span of years holds it.
 * Each branch rescales the year to centuries from an epoch of its own and leaves seconds, which
 * the end converts to days. The longer polynomials go through one shared evaluator, the short ones
 * are written out.
 */
#include "atlas/DeltaT.h"

#include <cstddef>

namespace ov {

namespace {

// p[0] + p[1] u + ... + p[n-1] u^(n-1).
template <size_t N> double DeltaTPolynomial(const double (&p)[N], double u)
{
    // Horner's scheme from the highest coefficient down: for p = {a, b, c} the sum runs c, c u +
    // b, (c u + b) u + a. The test k-- > 0 lets the unsigned index reach 0 without wrapping inside
    // the body.
    double s = 0.0;
    for (size_t k = N; k-- > 0;)
        s = s * u + p[k];
    return s;
}

} // namespace

double DeltaT(double jd)
{
    // Julian years of 365.25 days from J2000: JD 2451545 gives 2000.0, which takes the branch
    // below 2005 with u = 0 and yields 63.86 s, about 0.00074 day.
    const double y = 2000.0 + (jd - 2451545.0) / 365.25;
    double seconds;
    // Each test relies on the earlier ones having failed, so the branches must stay in rising
    // order; a boundary year belongs to the later span.
    if (y < -500.0) {
        const double u = (y - 1820.0) / 100.0;
        seconds = -20.0 + 32.0 * u * u;
    } else if (y < 500.0) {
        static constexpr double p[] = {10583.6,    -1014.41,    33.78311,    -5.952053,
                                       -0.1798452, 0.022174192, 0.0090316521};
        seconds = DeltaTPolynomial(p, y / 100.0);
    } else if (y < 1600.0) {
        static constexpr double p[] = {1574.2,     -556.01,      71.23472,    0.319781,
                                       -0.8503463, -0.005050998, 0.0083572073};
        seconds = DeltaTPolynomial(p, (y - 1000.0) / 100.0);
    } else if (y < 1700.0) {
        const double u = (y - 1600.0) / 100.0;
        seconds = 120.0 - 98.08 * u - 153.2 * u * u + u * u * u / 0.007129;
    } else if (y < 1800.0) {
        const double u = (y - 1700.0) / 100.0;
        seconds = 8.83 + 16.03 * u - 59.285 * u * u + 133.36 * u * u * u - u * u * u * u / 0.01174;
    } else if (y < 1860.0) {
        static constexpr double p[] = {13.72,    -33.2447, 68.612,    4111.6,
                                       -37436.0, 121272.0, -169900.0, 87500.0};
        seconds = DeltaTPolynomial(p, (y - 1800.0) / 100.0);
    } else if (y < 1900.0) {
        const double u = (y - 1860.0) / 100.0;
        static constexpr double p[] = {7.62, 57.37, -2517.54, 16806.68, -44736.24};
        seconds = DeltaTPolynomial(p, u) + u * u * u * u * u / 0.0000233174;
    } else if (y < 1920.0) {
        static constexpr double p[] = {-2.79, 149.4119, -598.939, 6196.6, -19700.0};
        seconds = DeltaTPolynomial(p, (y - 1900.0) / 100.0);
    } else if (y < 1941.0) {
        static constexpr double p[] = {21.20, 84.493, -761.00, 2093.6};
        seconds = DeltaTPolynomial(p, (y - 1920.0) / 100.0);
    } else if (y < 1961.0) {
        const double u = (y - 1950.0) / 100.0;
        seconds = 29.07 + 40.7 * u - u * u / 0.0233 + u * u * u / 0.002547;
    } else if (y < 1986.0) {
        const double u = (y - 1975.0) / 100.0;
        seconds = 45.45 + 106.7 * u - u * u / 0.026 - u * u * u / 0.000718;
    } else if (y < 2005.0) {
        static constexpr double p[] = {63.86, 33.45, -603.74, 1727.5, 65181.4, 237359.9};
        seconds = DeltaTPolynomial(p, (y - 2000.0) / 100.0);
    } else if (y < 2050.0) {
        const double u = (y - 2000.0) / 100.0;
        seconds = 62.92 + 32.217 * u + 55.89 * u * u;
    } else if (y < 2150.0) {
        const double u = (y - 1820.0) / 100.0;
        // At 2150 u is 3.3 and the first two terms come to -20, so this meets the parabola below;
        // at 2050 it gives 93.0 s, as the branch above does.
        seconds = -205.72 + 56.28 * u + 32.0 * u * u;
    } else {
        const double u = (y - 1820.0) / 100.0;
        seconds = -20.0 + 32.0 * u * u;
    }
    return seconds / 86400.0;
}

} // namespace ov
