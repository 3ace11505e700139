#include "imaging/FFTSteps.h"
#include "platform/Avx2Target.h"

#include <cstdint>
#include <immintrin.h>

OV_AVX2_BEGIN

namespace ov::fft {

namespace {

using V = __m256d;

inline V NegEven()
{
    return _mm256_set_pd(0.0, -0.0, 0.0, -0.0);
}

inline V NegOdd()
{
    return _mm256_set_pd(-0.0, 0.0, -0.0, 0.0);
}

// A x (Wr + i Wi) for the two values of A.
inline V CMul(V a, V wr, V wi)
{
    return _mm256_addsub_pd(_mm256_mul_pd(a, wr), _mm256_mul_pd(_mm256_permute_pd(a, 0b0101), wi));
}

inline V MulI(V a)
{
    return _mm256_xor_pd(_mm256_permute_pd(a, 0b0101), NegEven());
}

struct TRoots
{
    V W1r, W1i, W2r, W2i, W3r, W3i;
};

// The roots of block K in both halves; Conjugate for the inverse.
TRoots BlockRoots(const double* w, int32_t k, bool conjugate)
{
    const double w1r = w[2 * k];
    const double w1i = w[2 * k + 1];
    const double w2r = w1r * w1r - w1i * w1i;
    const double w2i = w1r * w1i + w1i * w1r;
    const double w3r = w1r * w2r - w1i * w2i;
    const double w3i = w1r * w2i + w1i * w2r;
    const double s = conjugate ? -1.0 : 1.0;
    return {_mm256_set1_pd(w1r),     _mm256_set1_pd(s * w1i), _mm256_set1_pd(w2r),
            _mm256_set1_pd(s * w2i), _mm256_set1_pd(w3r),     _mm256_set1_pd(s * w3i)};
}

// The roots of blocks K and K + 1, block K in the low half: w1 from the
// table, w2 = w1 w1, w3 = w2 w1, each as (real parts, imaginary parts).
TRoots PairRoots(const double* w, int32_t k, bool conjugate)
{
    const V w1 = _mm256_loadu_pd(w + 2 * k);
    const V re = _mm256_movedup_pd(w1);
    const V im = _mm256_unpackhi_pd(w1, w1);
    const V w2 = CMul(w1, re, im);
    const V w3 = CMul(w2, re, im);
    const V sign = conjugate ? _mm256_set1_pd(-0.0) : _mm256_setzero_pd();
    return {re,
            _mm256_xor_pd(im, sign),
            _mm256_movedup_pd(w2),
            _mm256_xor_pd(_mm256_unpackhi_pd(w2, w2), sign),
            _mm256_movedup_pd(w3),
            _mm256_xor_pd(_mm256_unpackhi_pd(w3, w3), sign)};
}

struct TQuad
{
    V A0, A1, A2, A3;
};

inline TQuad Forward(V a0, V a1, V a2, V a3)
{
    const V s02 = _mm256_add_pd(a0, a2), d02 = _mm256_sub_pd(a0, a2);
    const V s13 = _mm256_add_pd(a1, a3), d13 = MulI(_mm256_sub_pd(a1, a3));
    return {_mm256_add_pd(s02, s13), _mm256_sub_pd(s02, s13), _mm256_add_pd(d02, d13),
            _mm256_sub_pd(d02, d13)};
}

inline TQuad ForwardTwisted(V a0, V a1, V a2, V a3, const TRoots& r)
{
    return Forward(a0, CMul(a1, r.W1r, r.W1i), CMul(a2, r.W2r, r.W2i), CMul(a3, r.W3r, r.W3i));
}

inline TQuad Inverse(V c0, V c1, V c2, V c3)
{
    const V s01 = _mm256_add_pd(c0, c1), d01 = _mm256_sub_pd(c0, c1);
    const V s23 = _mm256_add_pd(c2, c3), d23 = MulI(_mm256_sub_pd(c2, c3));
    return {_mm256_add_pd(s01, s23), _mm256_sub_pd(d01, d23), _mm256_sub_pd(s01, s23),
            _mm256_add_pd(d01, d23)};
}

inline TQuad InverseTwisted(V c0, V c1, V c2, V c3, const TRoots& r)
{
    const TQuad q = Inverse(c0, c1, c2, c3);
    return {q.A0, CMul(q.A1, r.W1r, r.W1i), CMul(q.A2, r.W2r, r.W2i), CMul(q.A3, r.W3r, r.W3i)};
}

template <bool kForward> void Step(double* a, int32_t l, int32_t kFirst, int32_t count, const double* w)
{
    for (int32_t b = 0; b < count; ++b) {
        const int32_t k = kFirst + b;
        double* p0 = a + 8 * static_cast<int64_t>(l) * b;
        double* p1 = p0 + 2 * l;
        double* p2 = p1 + 2 * l;
        double* p3 = p2 + 2 * l;
        const TRoots r = BlockRoots(w, k, !kForward);
        for (int32_t j = 0; j < 2 * l; j += 4) {
            const V x0 = _mm256_loadu_pd(p0 + j), x1 = _mm256_loadu_pd(p1 + j);
            const V x2 = _mm256_loadu_pd(p2 + j), x3 = _mm256_loadu_pd(p3 + j);
            TQuad q;
            if (kForward)
                q = k == 0 ? Forward(x0, x1, x2, x3) : ForwardTwisted(x0, x1, x2, x3, r);
            else
                q = k == 0 ? Inverse(x0, x1, x2, x3) : InverseTwisted(x0, x1, x2, x3, r);
            _mm256_storeu_pd(p0 + j, q.A0);
            _mm256_storeu_pd(p1 + j, q.A1);
            _mm256_storeu_pd(p2 + j, q.A2);
            _mm256_storeu_pd(p3 + j, q.A3);
        }
    }
}

// Two blocks of four values per round: the registers take value i of both
// blocks, then go back to their places.
template <bool kForward> void Pairs(double* a, int32_t kFirst, int32_t pairs, const double* w)
{
    for (int32_t p = 0; p < pairs; ++p) {
        double* x = a + 16 * static_cast<int64_t>(p);
        const V v0 = _mm256_loadu_pd(x), v1 = _mm256_loadu_pd(x + 4);
        const V v2 = _mm256_loadu_pd(x + 8), v3 = _mm256_loadu_pd(x + 12);
        const V a0 = _mm256_permute2f128_pd(v0, v2, 0x20), a1 = _mm256_permute2f128_pd(v0, v2, 0x31);
        const V a2 = _mm256_permute2f128_pd(v1, v3, 0x20), a3 = _mm256_permute2f128_pd(v1, v3, 0x31);
        const TRoots r = PairRoots(w, kFirst + 2 * p, !kForward);
        const TQuad q = kForward ? ForwardTwisted(a0, a1, a2, a3, r) : InverseTwisted(a0, a1, a2, a3, r);
        _mm256_storeu_pd(x, _mm256_permute2f128_pd(q.A0, q.A1, 0x20));
        _mm256_storeu_pd(x + 4, _mm256_permute2f128_pd(q.A2, q.A3, 0x20));
        _mm256_storeu_pd(x + 8, _mm256_permute2f128_pd(q.A0, q.A1, 0x31));
        _mm256_storeu_pd(x + 12, _mm256_permute2f128_pd(q.A2, q.A3, 0x31));
    }
}

// One bin pair of the split in the halves of 128-bit registers (k = 1).
inline void SplitOne(double* d, int32_t n, int32_t k, const double* root, bool forward)
{
    const __m128d negLow = _mm_set_pd(0.0, -0.0), negHigh = _mm_set_pd(-0.0, 0.0);
    const __m128d half = _mm_set1_pd(0.5);
    const __m128d r = _mm_loadu_pd(root);
    const __m128d wr = _mm_unpacklo_pd(r, r);
    const __m128d wi = _mm_xor_pd(_mm_unpackhi_pd(r, r), forward ? _mm_setzero_pd() : _mm_set1_pd(-0.0));
    const __m128d a = _mm_loadu_pd(d + 2 * k);
    const __m128d cb = _mm_xor_pd(_mm_loadu_pd(d + n - 2 * k), negHigh);
    const __m128d h1 = _mm_mul_pd(half, _mm_add_pd(a, cb));
    const __m128d diff = _mm_sub_pd(a, cb);
    const __m128d h2 =
        _mm_mul_pd(half, _mm_xor_pd(_mm_shuffle_pd(diff, diff, 1), forward ? negHigh : negLow));
    const __m128d t = _mm_addsub_pd(_mm_mul_pd(h2, wr), _mm_mul_pd(_mm_shuffle_pd(h2, h2, 1), wi));
    _mm_storeu_pd(d + 2 * k, _mm_add_pd(h1, t));
    _mm_storeu_pd(d + n - 2 * k, _mm_xor_pd(_mm_sub_pd(h1, t), negHigh));
}

} // namespace

void SplitRealSpectrumAvx2(int32_t n, bool forward, double* d, const double* w, const int32_t* table,
                           int32_t lo, int32_t hi)
{
    const V half = _mm256_set1_pd(0.5);
    const V rootSign = forward ? _mm256_setzero_pd() : _mm256_set1_pd(-0.0);
    const V turn = forward ? NegOdd() : NegEven();
    for (int32_t h = 0; h < (1 << hi); ++h) {
        const int32_t revHigh = hi == lo ? table[h] : (table[h >> 1] | ((h & 1) << lo));
        int32_t l = 0;
        if (h == 0) {
            SplitOne(d, n, 1, w + 2 * ((table[1] << hi) | revHigh), forward);
            l = 2;
        }
        // Bins k, k + 1 in the halves; their partners N/2 - k - 1, N/2 - k
        // are read in the opposite order and swapped.
        for (; l < (1 << lo); l += 2) {
            const int32_t k = (h << lo) | l;
            const V root = _mm256_insertf128_pd(
                _mm256_castpd128_pd256(_mm_loadu_pd(w + 2 * ((table[l] << hi) | revHigh))),
                _mm_loadu_pd(w + 2 * ((table[l + 1] << hi) | revHigh)), 1);
            const V wr = _mm256_movedup_pd(root);
            const V wi = _mm256_xor_pd(_mm256_unpackhi_pd(root, root), rootSign);
            const V a = _mm256_loadu_pd(d + 2 * k);
            const V b = _mm256_loadu_pd(d + n - 2 * k - 2);
            const V cb = _mm256_xor_pd(_mm256_permute2f128_pd(b, b, 0x01), NegOdd());
            const V h1 = _mm256_mul_pd(half, _mm256_add_pd(a, cb));
            const V diff = _mm256_sub_pd(a, cb);
            const V h2 = _mm256_mul_pd(half, _mm256_xor_pd(_mm256_permute_pd(diff, 0b0101), turn));
            const V t = CMul(h2, wr, wi);
            _mm256_storeu_pd(d + 2 * k, _mm256_add_pd(h1, t));
            const V nb = _mm256_xor_pd(_mm256_sub_pd(h1, t), NegOdd());
            _mm256_storeu_pd(d + n - 2 * k - 2, _mm256_permute2f128_pd(nb, nb, 0x01));
        }
    }
}

void ForwardStepAvx2(double* a, int32_t l, int32_t kFirst, int32_t count, const double* w)
{
    Step<true>(a, l, kFirst, count, w);
}

void InverseStepAvx2(double* a, int32_t l, int32_t kFirst, int32_t count, const double* w)
{
    Step<false>(a, l, kFirst, count, w);
}

void ForwardPairsAvx2(double* a, int32_t kFirst, int32_t pairs, const double* w)
{
    Pairs<true>(a, kFirst, pairs, w);
}

void InversePairsAvx2(double* a, int32_t kFirst, int32_t pairs, const double* w)
{
    Pairs<false>(a, kFirst, pairs, w);
}

} // namespace ov::fft

OV_AVX2_END
