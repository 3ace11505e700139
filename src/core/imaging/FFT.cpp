#include "imaging/FFT.h"

#include "imaging/FFTLines.h"
#include "imaging/FFTSteps.h"
#include "platform/Processor.h"
#include "vcl/EOrvetica.h"

#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <emmintrin.h>

// The double engine: a radix-4 complex FFT on the bit-reversed root table and
// the real-input split of a complex transform of half the length.
//
// The forward transform (positive exponent) runs natural order in, bit-reversed
// order out, then reorders: the butterflies of step B (B blocks of 4L values)
// use one set of roots per block, w1 = T[k], w2 = w1^2, w3 = w1^3, where T[k]
// = e^(2 pi i rev(k) / 4B) is exactly the k-th pair of the table for every B.
// The inverse (negative exponent) is the conjugate transpose: reorder first,
// then the transposed butterflies in the reverse order of steps. Once a block
// fits the first-level cache, all its remaining steps run before the next
// block is touched.

namespace ov {

namespace {

using V = __m128d;
using fft::TComplex1;

bool IsPowerOfTwo(int32_t n)
{
    return n > 0 && (n & (n - 1)) == 0;
}

int32_t Log2(int32_t n)
{
    return std::countr_zero(static_cast<uint32_t>(n));
}

// Table[t] = t with its Bits low bits reversed, t < 2^Bits.
void FillReversal(int32_t* table, int32_t bits)
{
    table[0] = 0;
    for (int32_t t = 1; t < (1 << bits); ++t)
        table[t] = (table[t >> 1] >> 1) | ((t & 1) << (bits - 1));
}

// Rev(I) over Bits bits for I < 2^Bits, from a table of the reversals over
// Lo = Bits div 2 bits (Table) as rev_lo(low part) * 2^hi + rev_hi(high part).
struct TReversal
{
    const int32_t* Table;
    int32_t Lo;
    int32_t Hi;
    // The reversal of a high part H over Hi bits.
    int32_t High(int32_t h) const { return Hi == Lo ? Table[h] : (Table[h >> 1] | ((h & 1) << Lo)); }
    int32_t operator()(int32_t i) const { return (Table[i & ((1 << Lo) - 1)] << Hi) | High(i >> Lo); }
};

TReversal MakeReversal(int32_t bits, int32_t* scratch)
{
    const int32_t lo = bits / 2;
    FillReversal(scratch, lo);
    return {scratch, lo, bits - lo};
}

inline void SwapPair(double* a, int32_t i, int32_t j)
{
    const V x = _mm_loadu_pd(a + 2 * i);
    _mm_storeu_pd(a + 2 * i, _mm_loadu_pd(a + 2 * j));
    _mm_storeu_pd(a + 2 * j, x);
}

// Puts Count complex values (Count a power of two) into bit-reversed order;
// Scratch receives a table of about sqrt(Count) entries.
//
// An index is (top 2 bits, middle bits, low 2 bits); its reversal swaps the
// two short parts, reversed, and reverses the middle. So the 16 values of a
// middle part m (four runs of four neighbours: whole cache lines) trade places
// with the 16 values of rev(m), as a 4 x 4 block transposed: every line read
// is used whole.
void BitReversePairs(int32_t count, double* a, int32_t* scratch)
{
    if (count < 4) return;
    const int32_t bits = Log2(count);
    if (bits < 4) {
        const TReversal rev = MakeReversal(bits, scratch);
        for (int32_t i = 0; i < count; ++i) {
            const int32_t j = rev(i);
            if (i < j) SwapPair(a, i, j);
        }
        return;
    }
    constexpr int32_t kRev2[4] = {0, 2, 1, 3};
    const int32_t middleBits = bits - 4;
    const int32_t topStep = 1 << (bits - 2);
    const TReversal rev = MakeReversal(middleBits, scratch);
    auto index = [&](int32_t top, int32_t middle, int32_t low) {
        return top * topStep + (middle << 2) + low;
    };
    for (int32_t m = 0; m < (1 << middleBits); ++m) {
        const int32_t rm = middleBits > 0 ? rev(m) : 0;
        if (m > rm) continue;
        if (m == rm) {
            for (int32_t t = 0; t < 4; ++t) {
                for (int32_t l = 0; l < 4; ++l) {
                    const int32_t i = index(t, m, l);
                    const int32_t j = index(kRev2[l], m, kRev2[t]);
                    if (i < j) SwapPair(a, i, j);
                }
            }
            continue;
        }
        V block[16];
        for (int32_t t = 0; t < 4; ++t) {
            for (int32_t l = 0; l < 4; ++l)
                block[4 * t + l] = _mm_loadu_pd(a + 2 * index(t, m, l));
        }
        for (int32_t t = 0; t < 4; ++t) {
            for (int32_t l = 0; l < 4; ++l)
                _mm_storeu_pd(a + 2 * index(kRev2[l], m, kRev2[t]), _mm_loadu_pd(a + 2 * index(t, rm, l)));
        }
        for (int32_t t = 0; t < 4; ++t) {
            for (int32_t l = 0; l < 4; ++l)
                _mm_storeu_pd(a + 2 * index(kRev2[l], rm, kRev2[t]), block[4 * t + l]);
        }
    }
}

std::atomic<bool> fftAvx2Switch{true};

// The steps of one transform: SSE2, or AVX2 where the processor has it.
struct TFftSteps
{
    bool Avx2;

    template <bool kForward>
    void Run(double* a, int32_t l, int32_t kFirst, int32_t count, const double* w) const
    {
        if (!Avx2) return fft::Step<TComplex1, kForward>(a, l, kFirst, count, w);
        if (l >= 2)
            return kForward ? fft::ForwardStepAvx2(a, l, kFirst, count, w)
                            : fft::InverseStepAvx2(a, l, kFirst, count, w);
        // Blocks of four go two at a time; block 0 (no roots) and an odd
        // last one take the one-block step.
        int32_t b = 0;
        if (kFirst == 0) {
            fft::Step<TComplex1, kForward>(a, 1, 0, 1, w);
            b = 1;
        }
        const int32_t pairs = (count - b) / 2;
        if (kForward)
            fft::ForwardPairsAvx2(a + 8 * b, kFirst + b, pairs, w);
        else
            fft::InversePairsAvx2(a + 8 * b, kFirst + b, pairs, w);
        b += 2 * pairs;
        if (b < count) fft::Step<TComplex1, kForward>(a + 8 * b, 1, kFirst + b, count - b, w);
    }
};

TFftSteps CurrentSteps()
{
    return {fft::Avx2Enabled()};
}

// The radix-2 step of odd powers of two over the whole sequence (its root is 1).
void HalvesStep(double* a, int32_t m)
{
    double* b = a + m;
    for (int32_t j = 0; j < m; j += 2) {
        const V x = _mm_loadu_pd(a + j), y = _mm_loadu_pd(b + j);
        _mm_storeu_pd(a + j, _mm_add_pd(x, y));
        _mm_storeu_pd(b + j, _mm_sub_pd(x, y));
    }
}

// Blocks of at most this many values stay in the first-level cache (16 KB).
constexpr int32_t kLocalPoints = 1024;

// The block count after the radix-2 step and the steps over the whole
// sequence; the remaining steps run block by block.
int32_t FirstLocalBlocks(int32_t m)
{
    int32_t blocks = (Log2(m) & 1) != 0 ? 2 : 1;
    while (blocks < m && m / blocks > kLocalPoints)
        blocks *= 4;
    return blocks;
}

void ForwardStages(double* a, int32_t m, const double* w)
{
    const TFftSteps steps = CurrentSteps();
    const bool odd = (Log2(m) & 1) != 0;
    const int32_t local = FirstLocalBlocks(m);
    if (odd) HalvesStep(a, m);
    for (int32_t blocks = odd ? 2 : 1; blocks < local; blocks *= 4)
        steps.Run<true>(a, m / (4 * blocks), 0, blocks, w);
    if (local >= m) return;
    const int32_t size = m / local;
    for (int32_t k = 0; k < local; ++k) {
        double* base = a + 2 * static_cast<int64_t>(size) * k;
        for (int32_t sub = 1; sub < size; sub *= 4)
            steps.Run<true>(base, size / (4 * sub), k * sub, sub, w);
    }
}

void InverseStages(double* a, int32_t m, const double* w)
{
    const TFftSteps steps = CurrentSteps();
    const bool odd = (Log2(m) & 1) != 0;
    const int32_t local = FirstLocalBlocks(m);
    if (local < m) {
        const int32_t size = m / local;
        for (int32_t k = 0; k < local; ++k) {
            double* base = a + 2 * static_cast<int64_t>(size) * k;
            for (int32_t sub = size / 4; sub >= 1; sub /= 4)
                steps.Run<false>(base, size / (4 * sub), k * sub, sub, w);
        }
    }
    for (int32_t blocks = local / 4; blocks >= (odd ? 2 : 1); blocks /= 4)
        steps.Run<false>(a, m / (4 * blocks), 0, blocks, w);
    if (odd) HalvesStep(a, m);
}

// Raises unless the table holds the roots a transform of Pairs pairs reads.
void CheckTable(const int32_t* ip, int32_t pairs)
{
    if (ip[0] < 2 * pairs) throw EOrvetica("FFT table");
}

// The split of the complex transform of N/2 values into the spectrum of N real
// values (Forward) or back (see FFTSteps.h).
void SplitRealSpectrum(int32_t n, bool forward, double* __restrict d, int32_t* ip, const double* __restrict w)
{
    const int32_t quarter = n / 4;
    if (quarter < 2) return;
    CheckTable(ip, quarter);
    const TReversal rev = MakeReversal(Log2(quarter), ip + 2);
    // The AVX2 form takes bins in pairs of the same high part.
    if (CurrentSteps().Avx2 && rev.Lo >= 1) {
        fft::SplitRealSpectrumAvx2(n, forward, d, w, rev.Table, rev.Lo, rev.Hi);
        return;
    }
    for (int32_t h = 0; h < (1 << rev.Hi); ++h) {
        const int32_t revHigh = rev.High(h);
        for (int32_t l = h == 0 ? 1 : 0; l < (1 << rev.Lo); ++l) {
            const int32_t q = (rev.Table[l] << rev.Hi) | revHigh;
            fft::SplitBins<TComplex1>(d, n, (h << rev.Lo) | l, w, &q, forward);
        }
    }
}

} // namespace

bool fft::Avx2Enabled()
{
    return platform::CPUHasAVX2() && fftAvx2Switch.load(std::memory_order_relaxed);
}

void SetFFTAvx2(bool on)
{
    fftAvx2Switch.store(on, std::memory_order_relaxed);
}

void MakeTwiddleTable(int32_t nw, int32_t* ip, double* w)
{
    ip[0] = nw;
    ip[1] = 1;
    if (nw < 4 || !IsPowerOfTwo(nw)) return;
    const int32_t h = nw / 2;
    const double delta = std::atan(1.0) / h;
    w[0] = 1.0;
    w[1] = 0.0;
    w[h] = std::cos(delta * h);
    w[h + 1] = w[h];
    for (int32_t j = 2; j < h; j += 2) {
        const double x = std::cos(delta * j);
        const double y = std::sin(delta * j);
        w[j] = x;
        w[j + 1] = y;
        w[nw - j] = y;
        w[nw - j + 1] = x;
    }
    BitReversePairs(h, w, ip + 2);
}

void ComplexFFT(int32_t m, int32_t sign, double* data, int32_t* ip, const double* w)
{
    if (m < 2 || !IsPowerOfTwo(m)) return;
    if (m == 2) {
        HalvesStep(data, 2);
        return;
    }
    if (m >= 8) CheckTable(ip, m / 4);
    if (sign >= 0) {
        ForwardStages(data, m, w);
        BitReversePairs(m, data, ip + 2);
        return;
    }
    BitReversePairs(m, data, ip + 2);
    InverseStages(data, m, w);
    if (sign == -1) {
        const V s = _mm_set1_pd(1.0 / m);
        for (int32_t j = 0; j < 2 * m; j += 2)
            _mm_storeu_pd(data + j, _mm_mul_pd(_mm_loadu_pd(data + j), s));
    }
}

void RealFFT(int32_t n, int32_t sign, double* data, int32_t* ip, const double* w)
{
    if (n < 2 || !IsPowerOfTwo(n)) return;
    if (sign >= 0) {
        ComplexFFT(n / 2, 1, data, ip, w);
        SplitRealSpectrum(n, true, data, ip, w);
        const double x = data[0];
        data[0] = x + data[1];
        data[1] = x - data[1];
        return;
    }
    SplitRealSpectrum(n, false, data, ip, w);
    const double x = data[0];
    data[0] = 0.5 * (x + data[1]);
    data[1] = 0.5 * (x - data[1]);
    ComplexFFT(n / 2, sign, data, ip, w);
}

void SpectrumMultiply(int32_t n, double scale, double* a, const double* b)
{
    if (n < 2) return;
    a[0] = a[0] * b[0] * scale;
    a[1] = a[1] * b[1] * scale;
    for (int32_t k = 2; k < n; k += 2) {
        const double re = a[k] * b[k] - a[k + 1] * b[k + 1];
        const double im = a[k] * b[k + 1] + a[k + 1] * b[k];
        a[k] = re * scale;
        a[k + 1] = im * scale;
    }
}

void SpectrumMultiplyConj(int32_t n, double scale, double* a, const double* b)
{
    if (n < 2) return;
    a[0] = a[0] * b[0] * scale;
    a[1] = a[1] * b[1] * scale;
    for (int32_t k = 2; k < n; k += 2) {
        const double re = a[k] * b[k] + a[k + 1] * b[k + 1];
        const double im = a[k + 1] * b[k] - a[k] * b[k + 1];
        a[k] = re * scale;
        a[k + 1] = im * scale;
    }
}

void SpectrumRegularisedInverse(int32_t n, double level, double* a)
{
    if (n < 2) return;
    double b = level * level / 100.0;
    if (b < 1e-6) b = 1e-6;
    for (int32_t k = 2; k < n; k += 2) {
        const double re = a[k];
        const double im = a[k + 1];
        const double e = 1.0 / (re * re + im * im + b);
        a[k] = re * e;
        a[k + 1] = -im * e;
    }
    if (a[0] > 1e-9) a[0] = 1.0 / a[0];
    const double c = a[1];
    a[1] = c / (c * c + b);
}

} // namespace ov
