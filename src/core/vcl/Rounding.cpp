#include "vcl/Rounding.h"

namespace ov {

namespace {
// Exact powers of ten as the decimal literals give them, so that the scale and
// its inverse are the nearest doubles to 10^k rather than products of roundings.
constexpr double kDecades[21] = {1e-10, 1e-9, 1e-8, 1e-7, 1e-6, 1e-5, 1e-4, 1e-3, 1e-2, 1e-1, 1e0,
                                 1e1,   1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10};
} // namespace

double RoundToDecade(double x, int32_t n)
{
    int32_t k = n + 10;
    if (k < 0) k = 0;
    if (k > 20) k = 20;
    double v = x * kDecades[20 - k];
    RoundFloatInPlace(v);
    return v * kDecades[k];
}

double RoundSignificant(double x)
{
    return RoundToDecade(x, RoundClamped(std::log(x) / 2.302585092994) - 6);
}

} // namespace ov
