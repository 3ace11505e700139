#pragma once

#include "base/wcs/TWcsSolution.h"

#include <cstdint>

namespace ov {

// Rounds of the fixed-point inversion of a SIP correction (u = U - A(u, v),
// then v = V - B(u, v)), wherever pixels are found from undistorted offsets.
inline constexpr int32_t kSipInverseRounds = 5;

// TSipPoly::Evaluate for a scalar or for GCC vector lanes of doubles: the
// same operations in the same order, so every lane gives the scalar's value
// bit for bit. The per-pixel resampling through SIP maps evaluates several
// pixels at once with it. Sum is set; the lanes pass by reference, so that
// AVX-wide lanes can be inlined into code for AVX processors without a
// by-value vector crossing a function compiled for any processor.
template <class T> void SipEvaluateInto(const TSipPoly& p, const T& u, const T& v, T& sum)
{
    const auto& c = p.Coef;
    const T uu = u * u;
    const T vv = v * v;
    const T uv = u * v;
    sum = c[0] + c[1] * u + c[2] * v + c[3] * uv + c[4] * uu + c[5] * vv + c[6] * uu * v + c[7] * u * vv +
          c[8] * uu * u + c[9] * vv * v;
    if (p.Order4)
        sum += c[10] * uu * uv + c[11] * uv * vv + c[12] * uu * vv + c[13] * uu * uu + c[14] * vv * vv;
}

template <class T> T SipEvaluate(const TSipPoly& p, T u, T v)
{
    T sum;
    SipEvaluateInto(p, u, v, sum);
    return sum;
}

} // namespace ov
