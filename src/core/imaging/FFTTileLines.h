#pragma once

#include <cmath>
#include <cstdint>

// The 64-point transforms of the tile engine (FFTTile.cpp) written once over
// a value type L, for the one-at-a-time build (L holds a float), the four-lane
// SSE2 build (FFTTile.cpp) and the eight-lane AVX2 build (FFTTileAvx2.cpp):
//
//   L::T, L::N       the register type and its lanes
//   Set, Add, Sub, Mul, Load, Store (as in FloatLanes.h)
//   Split(p, even, odd)  2N floats at P into the lanes of their even and odd
//                        elements (lane l of both holds the pair of one
//                        column pair)
//   Join(p, even, odd)   the inverse of Split
//   Transpose(r)         the N x N block of N registers transposed
//
// Each lane runs one sequence with the same operations in the same order as
// the one-at-a-time build, so every build gives the same values.
// Everything here has internal linkage: a build's code is never shared with
// another's.

namespace ov::tiles {
namespace {

constexpr int32_t kN = 64;
// Rows of the 33 stored vertical frequencies, as (real, imaginary) row pairs.
constexpr int32_t kFreqRows = 33;

// Bit reversal of 6-bit indices.
constexpr int32_t Reverse6(int32_t i)
{
    int32_t r = 0;
    for (int32_t b = 0; b < 6; ++b)
        r |= ((i >> b) & 1) << (5 - b);
    return r;
}

struct TReverse64
{
    int32_t Index[kN];
    constexpr TReverse64() : Index()
    {
        for (int32_t i = 0; i < kN; ++i)
            Index[i] = Reverse6(i);
    }
};
constexpr TReverse64 kReverse;

// The factors of the six radix-2 stages, stage after stage (half-spans 1, 2,
// 4, 8, 16, 32 at offsets 0, 1, 3, 7, 15, 31): e^(-i pi k / L) forward and
// e^(+i pi k / L) inverse.
struct TTileFactors
{
    float Re[2][kN - 1];
    float Im[2][kN - 1];
};

inline const TTileFactors& Factors()
{
    static const TTileFactors factors = [] {
        TTileFactors f{};
        const double pi = std::acos(-1.0);
        for (int32_t l = 1; l < kN; l *= 2) {
            for (int32_t k = 0; k < l; ++k) {
                const double a = pi * k / l;
                f.Re[0][l - 1 + k] = static_cast<float>(std::cos(a));
                f.Im[0][l - 1 + k] = static_cast<float>(-std::sin(a));
                f.Re[1][l - 1 + k] = static_cast<float>(std::cos(a));
                f.Im[1][l - 1 + k] = static_cast<float>(std::sin(a));
            }
        }
        return f;
    }();
    return factors;
}

// One radix-2 butterfly of the stage with half-span L at index K: t = w b;
// b = a - t; a = a + t. The factors 1 (k = 0) and -+i (k = L/2) are applied
// without multiplying.
template <class L> struct TButterfly
{
    using T = typename L::T;
    T Turn, NegTurn;
    const float* Re;
    const float* Im;

    explicit TButterfly(bool forward)
        : Turn(L::Set(forward ? 1.0f : -1.0f)), NegTurn(L::Set(forward ? -1.0f : 1.0f)),
          Re(Factors().Re[forward ? 0 : 1]), Im(Factors().Im[forward ? 0 : 1])
    {
    }

    void operator()(T& ar, T& ai, T& br, T& bi, int32_t l, int32_t k) const
    {
        T tr, ti;
        if (k == 0) {
            tr = br;
            ti = bi;
        } else if (2 * k == l) {
            tr = L::Mul(Turn, bi);
            ti = L::Mul(NegTurn, br);
        } else {
            const T wr = L::Set(Re[l - 1 + k]), wi = L::Set(Im[l - 1 + k]);
            tr = L::Sub(L::Mul(wr, br), L::Mul(wi, bi));
            ti = L::Add(L::Mul(wr, bi), L::Mul(wi, br));
        }
        br = L::Sub(ar, tr);
        bi = L::Sub(ai, ti);
        ar = L::Add(ar, tr);
        ai = L::Add(ai, ti);
    }
};

// The six stages (half-spans 1 .. 32) on values in bit-reversed order, two
// stages at a time on four values held in registers; every value goes
// through the same operations as with one stage at a time.
template <class L> void Stages64(typename L::T* re, typename L::T* im, bool forward)
{
    using T = typename L::T;
    const TButterfly<L> bf(forward);
    for (int32_t l = 1; l < kN; l *= 4) {
        for (int32_t s = 0; s < kN; s += 4 * l) {
            for (int32_t j = 0; j < l; ++j) {
                const int32_t i0 = s + j, i1 = i0 + l, i2 = i1 + l, i3 = i2 + l;
                T r0 = re[i0], r1 = re[i1], r2 = re[i2], r3 = re[i3];
                T m0 = im[i0], m1 = im[i1], m2 = im[i2], m3 = im[i3];
                bf(r0, m0, r1, m1, l, j);
                bf(r2, m2, r3, m3, l, j);
                bf(r0, m0, r2, m2, 2 * l, j);
                bf(r1, m1, r3, m3, 2 * l, j + l);
                re[i0] = r0, re[i1] = r1, re[i2] = r2, re[i3] = r3;
                im[i0] = m0, im[i1] = m1, im[i2] = m2, im[i3] = m3;
            }
        }
    }
}

// N sequences of 64 complex values, lane l of Re[i] and Im[i] value i of
// sequence l.
template <class L> struct TLaneSeqs
{
    alignas(32) typename L::T Re[kN];
    alignas(32) typename L::T Im[kN];
};

// The 64 columns of the tile in plane P into the 33 frequency rows, 2N
// columns at a time (lane l: one column pair as the real and imaginary parts
// of one sequence), then twice the spectra of the two real columns from the
// one complex spectrum: A = Z[v], B = Z[64 - v] (Z[0] at v = 0).
template <class L> void ColumnsForward(float* p)
{
    TLaneSeqs<L> z;
    for (int32_t c = 0; c < kN; c += 2 * L::N) {
        for (int32_t y = 0; y < kN; ++y) {
            const int32_t r = kReverse.Index[y];
            L::Split(p + y * kN + c, z.Re[r], z.Im[r]);
        }
        Stages64<L>(z.Re, z.Im, true);
        for (int32_t v = 0; v < kFreqRows; ++v) {
            const int32_t w = (kN - v) & (kN - 1);
            float* re = p + 2 * v * kN + c;
            L::Join(re, L::Add(z.Re[v], z.Re[w]), L::Add(z.Im[v], z.Im[w]));
            L::Join(re + kN, L::Sub(z.Im[v], z.Im[w]), L::Sub(z.Re[w], z.Re[v]));
        }
    }
}

// The 33 frequency rows back into the 64 columns: Z[v] = X + iY and, for the
// Hermitian half, Z[64 - v] = conj X + i conj Y, at v = 32 the second form
// kept.
template <class L> void ColumnsInverse(float* p)
{
    using T = typename L::T;
    TLaneSeqs<L> z;
    for (int32_t c = 0; c < kN; c += 2 * L::N) {
        for (int32_t v = 0; v < kFreqRows; ++v) {
            T xr, yr, xi, yi;
            L::Split(p + 2 * v * kN + c, xr, yr);
            L::Split(p + (2 * v + 1) * kN + c, xi, yi);
            const int32_t r = kReverse.Index[v];
            z.Re[r] = L::Sub(xr, yi);
            z.Im[r] = L::Add(xi, yr);
            if (v > 0) {
                const int32_t q = kReverse.Index[kN - v];
                z.Re[q] = L::Add(xr, yi);
                z.Im[q] = L::Sub(yr, xi);
            }
        }
        Stages64<L>(z.Re, z.Im, false);
        for (int32_t y = 0; y < kN; ++y)
            L::Join(p + y * kN + c, z.Re[y], z.Im[y]);
    }
}

// Frequency rows V0 .. V0 + N - 1 along the row, through N x N transposes
// of the row blocks.
template <class L> void Rows(float* p, int32_t v0, bool forward)
{
    using T = typename L::T;
    TLaneSeqs<L> z;
    T block[L::N];
    for (int32_t part = 0; part < 2; ++part) {
        T* lanes = part == 0 ? z.Re : z.Im;
        for (int32_t u = 0; u < kN; u += L::N) {
            for (int32_t i = 0; i < L::N; ++i)
                block[i] = L::Load(p + (2 * (v0 + i) + part) * kN + u);
            L::Transpose(block);
            for (int32_t i = 0; i < L::N; ++i)
                lanes[kReverse.Index[u + i]] = block[i];
        }
    }
    Stages64<L>(z.Re, z.Im, forward);
    for (int32_t part = 0; part < 2; ++part) {
        const T* lanes = part == 0 ? z.Re : z.Im;
        for (int32_t u = 0; u < kN; u += L::N) {
            for (int32_t i = 0; i < L::N; ++i)
                block[i] = lanes[u + i];
            L::Transpose(block);
            for (int32_t i = 0; i < L::N; ++i)
                L::Store(p + (2 * (v0 + i) + part) * kN + u, block[i]);
        }
    }
}

// Plane P times kernel spectrum K at every stored frequency.
template <class L> void Multiply(float* p, const float* k)
{
    for (int32_t v = 0; v < kFreqRows; ++v) {
        float* re = p + 2 * v * kN;
        float* im = re + kN;
        const float* kre = k + 2 * v * kN;
        const float* kim = kre + kN;
        for (int32_t u = 0; u < kN; u += L::N) {
            const typename L::T a = L::Load(re + u), b = L::Load(im + u);
            const typename L::T c = L::Load(kre + u), d = L::Load(kim + u);
            L::Store(re + u, L::Sub(L::Mul(a, c), L::Mul(b, d)));
            L::Store(im + u, L::Add(L::Mul(a, d), L::Mul(b, c)));
        }
    }
}

} // namespace
} // namespace ov::tiles
