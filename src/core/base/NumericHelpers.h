#pragma once

#include "vcl/Rounding.h"

#include <cmath>
#include <cstdint>
#include <string>

namespace ov {

// The small numeric helpers of the inner loops: clamps, selections, minimum
// and maximum, ordering, signs and the fixed-tolerance comparisons. All are
// inline and allocate nothing (SelectStr excepted).

// Clamps take (Value, Lo, Hi) and test Hi first, both tests against the
// incoming value: with crossed bounds (Lo > Hi) the upper bound wins for
// values above Hi.
inline int32_t ClampInt(int32_t value, int32_t lo, int32_t hi)
{
    if (value > hi) return hi;
    if (value < lo) return lo;
    return value;
}

// A modulo N (N > 0) in 0 .. N - 1 for any A, negative ones included: a
// phase or offset that may be negative indexes a table with it, never
// before its start.
inline int32_t FloorMod(int32_t a, int32_t n)
{
    const int32_t m = a % n;
    return m < 0 ? m + n : m;
}

// FloorMod for positions counted in 64 bits (milliarcseconds of RA moved by
// a proper motion).
inline int64_t FloorMod64(int64_t a, int64_t n)
{
    const int64_t m = a % n;
    return m < 0 ? m + n : m;
}

// A modulo N (N > 0) in [0, N) for doubles: RA folded into [0, 360) whatever
// the turns. NaN stays NaN.
inline double FloorModReal(double a, double n)
{
    double m = std::fmod(a, n);
    if (m < 0.0) m += n;
    return m >= n ? m - n : m;
}

inline float ClampSingle(float value, float lo, float hi)
{
    if (value > hi) return hi;
    if (value < lo) return lo;
    return value;
}

inline double ClampReal(double value, double lo, double hi)
{
    if (value > hi) return hi;
    if (value < lo) return lo;
    return value;
}

// The bounds are applied one after the other, Hi then Lo, so with crossed
// bounds the result is always Lo; then Round (halves to even).
inline int32_t ClampRound(double value, double lo, double hi)
{
    if (value > hi) value = hi;
    if (lo > value) value = lo;
    return RoundClamped(value);
}

inline int32_t SelectInt(bool cond, int32_t a, int32_t b)
{
    return cond ? a : b;
}

inline float SelectSingle(bool cond, float a, float b)
{
    return cond ? a : b;
}

inline double SelectFloat(bool cond, double a, double b)
{
    return cond ? a : b;
}

inline std::string SelectStr(bool cond, const std::string& a, const std::string& b)
{
    return cond ? a : b;
}

template <typename T> T* SelectObject(bool cond, T* a, T* b)
{
    return cond ? a : b;
}

// Lo <= Value <= Hi.
inline bool InRangeFloat(double value, double lo, double hi)
{
    return lo <= value && value <= hi;
}

inline int32_t IntMin(int32_t a, int32_t b)
{
    return a < b ? a : b;
}

inline float SingleMin(float a, float b)
{
    return a < b ? a : b;
}

inline double FloatMin(double a, double b)
{
    return a < b ? a : b;
}

inline int32_t IntMax(int32_t a, int32_t b)
{
    return a > b ? a : b;
}

inline float SingleMax(float a, float b)
{
    return a > b ? a : b;
}

inline double FloatMax(double a, double b)
{
    return a > b ? a : b;
}

inline double Min3Float(double a, double b, double c)
{
    return FloatMin(FloatMin(a, b), c);
}

inline double Max3Float(double a, double b, double c)
{
    return FloatMax(FloatMax(a, b), c);
}

inline void SwapInt(int32_t& a, int32_t& b)
{
    const int32_t t = a;
    a = b;
    b = t;
}

inline void SwapFloat(double& a, double& b)
{
    const double t = a;
    a = b;
    b = t;
}

template <typename T> void SwapPointer(T*& a, T*& b)
{
    T* const t = a;
    a = b;
    b = t;
}

// Swaps A and B when A > B.
inline void OrderInt(int32_t& a, int32_t& b)
{
    if (a > b) SwapInt(a, b);
}

inline void OrderFloat(double& a, double& b)
{
    if (a > b) SwapFloat(a, b);
}

inline int32_t IntSign(int32_t n)
{
    return (n > 0) - (n < 0);
}

// 1.0, -1.0, or 0.0 for zero (and NaN).
inline double FloatSign(double x)
{
    if (x > 0.0) return 1.0;
    if (x < 0.0) return -1.0;
    return 0.0;
}

inline double SqrFloat(double x)
{
    return x * x;
}

// sqrt(A^2 + B^2) directly, without the rescaling of std::hypot: faster, and
// only values beyond 1e154 overflow.
inline double HypotFloat(double a, double b)
{
    return std::sqrt(a * a + b * b);
}

// 3X^2 - 2X^3; X is not clamped to 0..1.
inline double SmoothStep(double x)
{
    return 3.0 * x * x - 2.0 * x * x * x;
}

// e^X with X limited to -50..50; below -50 the result is exactly 0.
inline double ExpSafe(double x)
{
    if (x < -50.0) return 0.0;
    if (x > 50.0) return std::exp(50.0);
    return std::exp(x);
}

inline float ExpSingleSafe(float x)
{
    return static_cast<float>(ExpSafe(x));
}

// The fixed tolerance of the program's float comparisons is 1e-6.
inline bool IsZeroEps(double x)
{
    return std::fabs(x) < 1e-6;
}

inline bool IsOneEps(double x)
{
    return 1.0 - 1e-6 < x && x < 1.0 + 1e-6;
}

inline bool SameFloatEps(double a, double b)
{
    return IsZeroEps(a - b);
}

inline bool FloatsWithin(double a, double b, double tol)
{
    return std::fabs(a - b) <= tol;
}

} // namespace ov
