/*
 * Runs the radix-4 FFT steps and the real-spectrum split on 256-bit registers by instantiating the
 * shared templates with a two-value lanes type. Steps whose quarter blocks hold at least two
 * values go through the general step. With single-value quarters, the inputs of one butterfly are
 * neighbours in memory, so blocks are regrouped two at a time instead. All data is transformed in
 * place, and the root and reversal tables are only read. The caller picks the form, so nothing
 * here tests the processor.
 */
#include "imaging/FFTSteps.h"
#include "platform/Avx2Target.h"

#include <cstdint>
#include <emmintrin.h>
#include <immintrin.h>

// Two complex values a register in AVX registers, only called on processors
// that have AVX2. The steps themselves (FFTLines.h) have internal linkage.

OV_AVX2_BEGIN

#include "imaging/FFTLines.h"

namespace ov::fft {

namespace {

struct TComplex2
{
    using V = __m256d;
    static constexpr int32_t W = 2;
    static V NegEven() { return _mm256_set_pd(0.0, -0.0, 0.0, -0.0); }
    static V NegOdd() { return _mm256_set_pd(-0.0, 0.0, -0.0, 0.0); }
    static V Set1(double x) { return _mm256_set1_pd(x); }
    static V Load(const double* p) { return _mm256_loadu_pd(p); }
    static void Store(double* p, V v) { _mm256_storeu_pd(p, v); }
    static V Add(V a, V b) { return _mm256_add_pd(a, b); }
    static V Sub(V a, V b) { return _mm256_sub_pd(a, b); }
    static V Mul(V a, V b) { return _mm256_mul_pd(a, b); }
    // With A = x + iy this gives (x wr - y wi, y wr + x wi): addsub subtracts in the even doubles
    // and adds in the odd ones. A fused multiply-add would round once less and break the bit
    // equality with the SSE2 form.
    static V CMul(V a, V wr, V wi)
    {
        return _mm256_addsub_pd(_mm256_mul_pd(a, wr), _mm256_mul_pd(_mm256_permute_pd(a, 0b0101), wi));
    }
    static V MulI(V a) { return _mm256_xor_pd(_mm256_permute_pd(a, 0b0101), NegEven()); }
    static V MulNegI(V a) { return _mm256_xor_pd(_mm256_permute_pd(a, 0b0101), NegOdd()); }
    static V Neg(V a) { return _mm256_xor_pd(a, _mm256_set1_pd(-0.0)); }
    static V Conj(V a) { return _mm256_xor_pd(a, NegOdd()); }
    // P addresses the higher of the two values, so the load starts one value earlier and the
    // halves are swapped: for P at bin 30 the result is bins 30, 29.
    static V Back(const double* p)
    {
        const V v = _mm256_loadu_pd(p - 2);
        return _mm256_permute2f128_pd(v, v, 0x01);
    }
    static void StoreBack(double* p, V v) { _mm256_storeu_pd(p - 2, _mm256_permute2f128_pd(v, v, 0x01)); }
    static V Roots(const double* w, const int32_t* q)
    {
        return _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(w + 2 * q[0])),
                                    _mm_loadu_pd(w + 2 * q[1]), 1);
    }
    static V Real(V v) { return _mm256_movedup_pd(v); }
    static V Imag(V v) { return _mm256_unpackhi_pd(v, v); }
};

// The roots of blocks K and K + 1, block K in the low half: w1 from the
// table, w2 = w1 w1, w3 = w2 w1 (the products of BlockRoots).
TRoots<TComplex2> PairRoots(const double* w, int32_t k, bool conjugate)
{
    using C = TComplex2;
    const C::V w1 = C::Load(w + 2 * k);
    const C::V re = C::Real(w1);
    const C::V im = C::Imag(w1);
    const C::V w2 = C::CMul(w1, re, im);
    const C::V w3 = C::CMul(w2, re, im);
    // The powers are formed from the plain root and only then conjugated, since conj(w)^2 =
    // conj(w^2).
    auto imag = [conjugate](C::V v) { return conjugate ? C::Neg(C::Imag(v)) : C::Imag(v); };
    return {re, imag(w1), C::Real(w2), imag(w2), C::Real(w3), imag(w3)};
}

// Two blocks of four values per round: the registers take value i of both
// blocks, then go back to their places.
template <bool kForward> void Pairs(double* a, int32_t kFirst, int32_t pairs, const double* w)
{
    using V = TComplex2::V;
    for (int32_t p = 0; p < pairs; ++p) {
        double* x = a + 16 * static_cast<int64_t>(p);
        const V v0 = _mm256_loadu_pd(x), v1 = _mm256_loadu_pd(x + 4);
        const V v2 = _mm256_loadu_pd(x + 8), v3 = _mm256_loadu_pd(x + 12);
        // v0 to v3 hold values (0,1), (2,3), (4,5), (6,7); selector 0x20 joins low halves and 0x31
        // high ones, giving (0,4), (1,5), (2,6), (3,7). Unit is false because the caller runs
        // block 0 separately.
        const TQuad<TComplex2> q = Butterfly<TComplex2, kForward>(
            _mm256_permute2f128_pd(v0, v2, 0x20), _mm256_permute2f128_pd(v0, v2, 0x31),
            _mm256_permute2f128_pd(v1, v3, 0x20), _mm256_permute2f128_pd(v1, v3, 0x31), false,
            PairRoots(w, kFirst + 2 * p, !kForward));
        _mm256_storeu_pd(x, _mm256_permute2f128_pd(q.A0, q.A1, 0x20));
        _mm256_storeu_pd(x + 4, _mm256_permute2f128_pd(q.A2, q.A3, 0x20));
        _mm256_storeu_pd(x + 8, _mm256_permute2f128_pd(q.A0, q.A1, 0x31));
        _mm256_storeu_pd(x + 12, _mm256_permute2f128_pd(q.A2, q.A3, 0x31));
    }
}

} // namespace

// Needs lo >= 1, so that bins l and l + 1 share a high part. For n = 64, lo = hi = 2 and the table
// is 0, 2, 1, 3: bins 4 and 5 (h = 1) take root pairs 2 and 10.
void SplitRealSpectrumAvx2(int32_t n, bool forward, double* d, const double* w, const int32_t* table,
                           int32_t lo, int32_t hi)
{
    for (int32_t h = 0; h < (1 << hi); ++h) {
        const int32_t revHigh = hi == lo ? table[h] : (table[h >> 1] | ((h & 1) << lo));
        int32_t l = 0;
        // Bin 0 packs two real values that RealFFT handles itself, so bin 1 goes alone and the
        // pairs start at bin 2.
        if (h == 0) {
            const int32_t q = (table[1] << hi) | revHigh;
            SplitBins<TComplex1>(d, n, 1, w, &q, forward);
            l = 2;
        }
        for (; l < (1 << lo); l += 2) {
            const int32_t q[2] = {(table[l] << hi) | revHigh, (table[l + 1] << hi) | revHigh};
            SplitBins<TComplex2>(d, n, (h << lo) | l, w, q, forward);
        }
    }
}

// L must be even, or a register would reach into the next quarter of the block.
void ForwardStepAvx2(double* a, int32_t l, int32_t kFirst, int32_t count, const double* w)
{
    Step<TComplex2, true>(a, l, kFirst, count, w);
}

void InverseStepAvx2(double* a, int32_t l, int32_t kFirst, int32_t count, const double* w)
{
    Step<TComplex2, false>(a, l, kFirst, count, w);
}

// A must already point at block KFirst; zero pairs leave the data untouched.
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
