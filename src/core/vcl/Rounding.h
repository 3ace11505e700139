#pragma once

#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ov {

// "Round" everywhere in the program means: to the nearest integer, halves to
// the even neighbour (2.5 -> 2, 3.5 -> 4), which is the processor's default
// mode. std::round/lround round halves away from zero and must not be used.
//
// These conversions are the only way floats become integers: every one clamps
// first, so no value (NaN included) reaches an undefined conversion.

inline constexpr double kRoundLimit = 2000000000.0;

namespace detail {
// Rounds a double already known to lie within the int32 range.
inline int32_t RoundInRange(double x)
{
#if defined(__SSE2__)
    return _mm_cvtsd_si32(_mm_set_sd(x));
#else
    return static_cast<int32_t>(std::nearbyint(x));
#endif
}
} // namespace detail

// X clamped to +-2e9 (lower bound tested first), then truncated toward zero.
// NaN gives 0.
inline int32_t TruncSafe(double x)
{
    if (x < -kRoundLimit) return -2000000000;
    if (x > kRoundLimit) return 2000000000;
    if (x != x) return 0;
    return static_cast<int32_t>(x);
}

// The program's standard float-to-integer conversion: clamp to +-2e9 (lower
// bound first), then round halves to even. The result always fits 32 bits;
// NaN gives 0.
inline int32_t RoundClamped(double x)
{
    if (x < -kRoundLimit) return -2000000000;
    if (x > kRoundLimit) return 2000000000;
    if (x != x) return 0;
    return detail::RoundInRange(x);
}

// Round of a value the caller has already bounded to the int64 range.
inline int64_t RoundInt64(double x)
{
#if defined(__SSE2__)
    return _mm_cvtsd_si64(_mm_set_sd(x));
#else
    return static_cast<int64_t>(std::nearbyint(x));
#endif
}

// X = Round(X) when |X| < 1e9; larger values (and NaN) stay as they are.
inline void RoundSingleInPlace(float& x)
{
    if (std::fabs(x) < 1e9f) x = static_cast<float>(detail::RoundInRange(x));
}

// X = Round(X) when |X| < 1e18; larger values (and NaN) stay as they are.
inline void RoundFloatInPlace(double& x)
{
    if (std::fabs(x) < 1e18) x = static_cast<double>(RoundInt64(x));
}

inline float RoundSingleSafe(float x)
{
    RoundSingleInPlace(x);
    return x;
}

inline double RoundFloatSafe(double x)
{
    RoundFloatInPlace(x);
    return x;
}

// X rounded to a multiple of 10^N, N limited to -10..10.
double RoundToDecade(double x, int32_t n);

// X rounded to about 7 significant digits; for positive X.
double RoundSignificant(double x);

} // namespace ov
