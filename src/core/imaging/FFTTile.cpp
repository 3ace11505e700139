#include "base/image/TBWImage.h"
#include "imaging/FFT.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <xmmintrin.h>

// The 64-point tile engine. One radix-2 transform of 64 complex values serves
// the columns (two real columns as the real and imaginary parts of one
// sequence) and the frequency rows. The four-lane forms run four such
// sequences at once, one in each lane, with the same operations in the same
// order as the one-at-a-time forms, so both give the same values.

namespace ov {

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

const TTileFactors& Factors()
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

bool IsTilePlane(const TBWImage& plane)
{
    return plane.Width == kTileSide && plane.Height == kTileRows && plane.Data != nullptr;
}

// One radix-2 butterfly of the stage with half-span L at index K: t = w b;
// b = a - t; a = a + t. The factors 1 (k = 0) and -+i (k = L/2) are applied
// without multiplying.
template <class T> struct TButterfly
{
    typename T::Value Turn, NegTurn;
    const float* Re;
    const float* Im;

    TButterfly(bool forward)
        : Turn(T::Set(forward ? 1.0f : -1.0f)), NegTurn(T::Set(forward ? -1.0f : 1.0f)),
          Re(Factors().Re[forward ? 0 : 1]), Im(Factors().Im[forward ? 0 : 1])
    {
    }

    void operator()(typename T::Value& ar, typename T::Value& ai, typename T::Value& br,
                    typename T::Value& bi, int32_t l, int32_t k) const
    {
        typename T::Value tr, ti;
        if (k == 0) {
            tr = br;
            ti = bi;
        } else if (2 * k == l) {
            tr = T::Mul(Turn, bi);
            ti = T::Mul(NegTurn, br);
        } else {
            const typename T::Value wr = T::Set(Re[l - 1 + k]), wi = T::Set(Im[l - 1 + k]);
            tr = T::Sub(T::Mul(wr, br), T::Mul(wi, bi));
            ti = T::Add(T::Mul(wr, bi), T::Mul(wi, br));
        }
        br = T::Sub(ar, tr);
        bi = T::Sub(ai, ti);
        ar = T::Add(ar, tr);
        ai = T::Add(ai, ti);
    }
};

// The six stages (half-spans 1 .. 32) on values in bit-reversed order, two
// stages at a time on four values held in registers; every value goes
// through the same operations as with one stage at a time.
template <class T> void Stages64(typename T::Value* re, typename T::Value* im, bool forward)
{
    const TButterfly<T> bf(forward);
    for (int32_t l = 1; l < kN; l *= 4) {
        for (int32_t s = 0; s < kN; s += 4 * l) {
            for (int32_t j = 0; j < l; ++j) {
                const int32_t i0 = s + j, i1 = i0 + l, i2 = i1 + l, i3 = i2 + l;
                typename T::Value r0 = re[i0], r1 = re[i1], r2 = re[i2], r3 = re[i3];
                typename T::Value m0 = im[i0], m1 = im[i1], m2 = im[i2], m3 = im[i3];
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

struct TOne
{
    using Value = float;
    static Value Set(float v) { return v; }
    static Value Add(Value a, Value b) { return a + b; }
    static Value Sub(Value a, Value b) { return a - b; }
    static Value Mul(Value a, Value b) { return a * b; }
};

struct TFour
{
    using Value = __m128;
    static Value Set(float v) { return _mm_set1_ps(v); }
    static Value Add(Value a, Value b) { return _mm_add_ps(a, b); }
    static Value Sub(Value a, Value b) { return _mm_sub_ps(a, b); }
    static Value Mul(Value a, Value b) { return _mm_mul_ps(a, b); }
};

// One sequence in split form: real parts, then imaginary parts.
struct TSplit
{
    float Re[kN];
    float Im[kN];
};

// ---- Four sequences at once: lane l of Re[i] and Im[i] is value i of
// sequence l ----

struct TLanes
{
    alignas(16) __m128 Re[kN];
    alignas(16) __m128 Im[kN];
};

// ---- Columns ----

void ColumnsForwardScalar(TBWImage& plane)
{
    float* p = plane.Data;
    for (int32_t c = 0; c < kN; c += 2) {
        TSplit z;
        for (int32_t y = 0; y < kN; ++y) {
            const int32_t r = kReverse.Index[y];
            z.Re[r] = p[y * kN + c];
            z.Im[r] = p[y * kN + c + 1];
        }
        Stages64<TOne>(z.Re, z.Im, true);
        // Twice the spectra of the two real columns from the one complex
        // spectrum: A = Z[v], B = Z[64 - v] (Z[0] at v = 0).
        for (int32_t v = 0; v < kFreqRows; ++v) {
            const int32_t w = (kN - v) & (kN - 1);
            float* re = p + 2 * v * kN + c;
            float* im = re + kN;
            re[0] = z.Re[v] + z.Re[w];
            re[1] = z.Im[v] + z.Im[w];
            im[0] = z.Im[v] - z.Im[w];
            im[1] = z.Re[w] - z.Re[v];
        }
    }
}

void ColumnsForwardLanes(TBWImage& plane)
{
    float* p = plane.Data;
    TLanes z;
    // Eight columns at a time: lane l holds the column pair 2l, 2l + 1.
    for (int32_t c = 0; c < kN; c += 8) {
        for (int32_t y = 0; y < kN; ++y) {
            const __m128 v0 = _mm_loadu_ps(p + y * kN + c);
            const __m128 v1 = _mm_loadu_ps(p + y * kN + c + 4);
            const int32_t r = kReverse.Index[y];
            z.Re[r] = _mm_shuffle_ps(v0, v1, _MM_SHUFFLE(2, 0, 2, 0));
            z.Im[r] = _mm_shuffle_ps(v0, v1, _MM_SHUFFLE(3, 1, 3, 1));
        }
        Stages64<TFour>(z.Re, z.Im, true);
        for (int32_t v = 0; v < kFreqRows; ++v) {
            const int32_t w = (kN - v) & (kN - 1);
            const __m128 even = _mm_add_ps(z.Re[v], z.Re[w]);
            const __m128 odd = _mm_add_ps(z.Im[v], z.Im[w]);
            const __m128 evenIm = _mm_sub_ps(z.Im[v], z.Im[w]);
            const __m128 oddIm = _mm_sub_ps(z.Re[w], z.Re[v]);
            float* re = p + 2 * v * kN + c;
            float* im = re + kN;
            _mm_storeu_ps(re, _mm_unpacklo_ps(even, odd));
            _mm_storeu_ps(re + 4, _mm_unpackhi_ps(even, odd));
            _mm_storeu_ps(im, _mm_unpacklo_ps(evenIm, oddIm));
            _mm_storeu_ps(im + 4, _mm_unpackhi_ps(evenIm, oddIm));
        }
    }
}

void ColumnsInverseScalar(TBWImage& plane)
{
    float* p = plane.Data;
    for (int32_t c = 0; c < kN; c += 2) {
        TSplit z;
        // Z[v] = X + iY and, for the Hermitian half, Z[64 - v] = conj X +
        // i conj Y; at v = 32 the second form is the one kept.
        for (int32_t v = 0; v < kFreqRows; ++v) {
            const float* re = p + 2 * v * kN + c;
            const float* im = re + kN;
            const float xr = re[0], yr = re[1], xi = im[0], yi = im[1];
            const int32_t r = kReverse.Index[v];
            z.Re[r] = xr - yi;
            z.Im[r] = xi + yr;
            if (v > 0) {
                const int32_t q = kReverse.Index[kN - v];
                z.Re[q] = xr + yi;
                z.Im[q] = yr - xi;
            }
        }
        Stages64<TOne>(z.Re, z.Im, false);
        for (int32_t y = 0; y < kN; ++y) {
            p[y * kN + c] = z.Re[y];
            p[y * kN + c + 1] = z.Im[y];
        }
    }
}

void ColumnsInverseLanes(TBWImage& plane)
{
    float* p = plane.Data;
    TLanes z;
    for (int32_t c = 0; c < kN; c += 8) {
        for (int32_t v = 0; v < kFreqRows; ++v) {
            const float* re = p + 2 * v * kN + c;
            const float* im = re + kN;
            const __m128 r0 = _mm_loadu_ps(re), r1 = _mm_loadu_ps(re + 4);
            const __m128 i0 = _mm_loadu_ps(im), i1 = _mm_loadu_ps(im + 4);
            const __m128 xr = _mm_shuffle_ps(r0, r1, _MM_SHUFFLE(2, 0, 2, 0));
            const __m128 yr = _mm_shuffle_ps(r0, r1, _MM_SHUFFLE(3, 1, 3, 1));
            const __m128 xi = _mm_shuffle_ps(i0, i1, _MM_SHUFFLE(2, 0, 2, 0));
            const __m128 yi = _mm_shuffle_ps(i0, i1, _MM_SHUFFLE(3, 1, 3, 1));
            const int32_t r = kReverse.Index[v];
            z.Re[r] = _mm_sub_ps(xr, yi);
            z.Im[r] = _mm_add_ps(xi, yr);
            if (v > 0) {
                const int32_t q = kReverse.Index[kN - v];
                z.Re[q] = _mm_add_ps(xr, yi);
                z.Im[q] = _mm_sub_ps(yr, xi);
            }
        }
        Stages64<TFour>(z.Re, z.Im, false);
        for (int32_t y = 0; y < kN; ++y) {
            _mm_storeu_ps(p + y * kN + c, _mm_unpacklo_ps(z.Re[y], z.Im[y]));
            _mm_storeu_ps(p + y * kN + c + 4, _mm_unpackhi_ps(z.Re[y], z.Im[y]));
        }
    }
}

// ---- Frequency rows ----

void RowTransformScalar(float* p, int32_t v, bool forward)
{
    TSplit z;
    float* re = p + 2 * v * kN;
    float* im = re + kN;
    for (int32_t u = 0; u < kN; ++u) {
        const int32_t r = kReverse.Index[u];
        z.Re[r] = re[u];
        z.Im[r] = im[u];
    }
    Stages64<TOne>(z.Re, z.Im, forward);
    std::copy(z.Re, z.Re + kN, re);
    std::copy(z.Im, z.Im + kN, im);
}

// Rows V0 .. V0 + 3 at once, through 4 x 4 transposes of the row blocks.
void RowTransformLanes(float* p, int32_t v0, bool forward)
{
    TLanes z;
    for (int32_t part = 0; part < 2; ++part) {
        __m128* lanes = part == 0 ? z.Re : z.Im;
        for (int32_t u = 0; u < kN; u += 4) {
            __m128 r0 = _mm_loadu_ps(p + (2 * v0 + part) * kN + u);
            __m128 r1 = _mm_loadu_ps(p + (2 * v0 + 2 + part) * kN + u);
            __m128 r2 = _mm_loadu_ps(p + (2 * v0 + 4 + part) * kN + u);
            __m128 r3 = _mm_loadu_ps(p + (2 * v0 + 6 + part) * kN + u);
            _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
            lanes[kReverse.Index[u]] = r0;
            lanes[kReverse.Index[u + 1]] = r1;
            lanes[kReverse.Index[u + 2]] = r2;
            lanes[kReverse.Index[u + 3]] = r3;
        }
    }
    Stages64<TFour>(z.Re, z.Im, forward);
    for (int32_t part = 0; part < 2; ++part) {
        const __m128* lanes = part == 0 ? z.Re : z.Im;
        for (int32_t u = 0; u < kN; u += 4) {
            __m128 r0 = lanes[u], r1 = lanes[u + 1], r2 = lanes[u + 2], r3 = lanes[u + 3];
            _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
            _mm_storeu_ps(p + (2 * v0 + part) * kN + u, r0);
            _mm_storeu_ps(p + (2 * v0 + 2 + part) * kN + u, r1);
            _mm_storeu_ps(p + (2 * v0 + 4 + part) * kN + u, r2);
            _mm_storeu_ps(p + (2 * v0 + 6 + part) * kN + u, r3);
        }
    }
}

} // namespace

void ComplexFFT64(float* data, bool forward)
{
    TSplit z;
    for (int32_t i = 0; i < kN; ++i) {
        z.Re[kReverse.Index[i]] = data[2 * i];
        z.Im[kReverse.Index[i]] = data[2 * i + 1];
    }
    Stages64<TOne>(z.Re, z.Im, forward);
    for (int32_t i = 0; i < kN; ++i) {
        data[2 * i] = z.Re[i];
        data[2 * i + 1] = z.Im[i];
    }
}

void TileColumnsForward(TBWImage& plane, bool lanes)
{
    if (!IsTilePlane(plane)) return;
    if (lanes)
        ColumnsForwardLanes(plane);
    else
        ColumnsForwardScalar(plane);
}

void TileRowsTransform(TBWImage& plane, bool inverse, bool lanes)
{
    if (!IsTilePlane(plane)) return;
    int32_t v = 0;
    if (lanes) {
        for (; v + 4 <= kFreqRows; v += 4)
            RowTransformLanes(plane.Data, v, !inverse);
    }
    for (; v < kFreqRows; ++v)
        RowTransformScalar(plane.Data, v, !inverse);
}

void TileColumnsInverse(TBWImage& plane, bool lanes)
{
    if (!IsTilePlane(plane)) return;
    if (lanes)
        ColumnsInverseLanes(plane);
    else
        ColumnsInverseScalar(plane);
}

void TileSpectrumMultiply(TBWImage& plane, const TBWImage& kernel, bool lanes)
{
    if (!IsTilePlane(plane) || !IsTilePlane(kernel)) return;
    for (int32_t v = 0; v < kFreqRows; ++v) {
        float* re = plane.Data + 2 * v * kN;
        float* im = re + kN;
        const float* kre = kernel.Data + 2 * v * kN;
        const float* kim = kre + kN;
        int32_t u = 0;
        if (lanes) {
            for (; u < kN; u += 4) {
                const __m128 a = _mm_loadu_ps(re + u), b = _mm_loadu_ps(im + u);
                const __m128 c = _mm_loadu_ps(kre + u), d = _mm_loadu_ps(kim + u);
                _mm_storeu_ps(re + u, _mm_sub_ps(_mm_mul_ps(a, c), _mm_mul_ps(b, d)));
                _mm_storeu_ps(im + u, _mm_add_ps(_mm_mul_ps(a, d), _mm_mul_ps(b, c)));
            }
        }
        for (; u < kN; ++u) {
            const float a = re[u], b = im[u], c = kre[u], d = kim[u];
            re[u] = a * c - b * d;
            im[u] = a * d + b * c;
        }
    }
}

} // namespace ov
