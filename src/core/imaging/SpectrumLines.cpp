/*
 * Computes three line transforms as direct sums, eight results at a time. For each block of
 * results a fresh TRotors starts at angle 0, the whole input is walked once with one Turn per
 * input step, and StoreBins scales the sums and writes those inside the line. A turn left out or
 * made twice would pair the later terms with the wrong powers. Nothing is kept between blocks or
 * calls, so callers with separate buffers can run side by side.
 */
#include "imaging/SpectrumLines.h"

#include "base/PlaneGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <immintrin.h>
#include <vector>

namespace ov {

namespace {

constexpr double kSpectrumTwoPi = 6.283185307179586;
constexpr int32_t kSpectrumLanes = 4;
// Two registers of bins per pass: the rotation of one waits for its
// multiplications while the other's are computed.
constexpr int32_t kGroups = 2;
// Results per walk over the input: 20 samples in RealLineFromSpectrum take three walks, the last
// one keeping four lanes.
constexpr int32_t kSpectrumBlock = kSpectrumLanes * kGroups;

// The unit-root powers of kSpectrumBlock consecutive bins: bin b turns by the angle
// Sign 2 pi b / Length per step, from (cos, sin) = (1, 0).
struct TRotors
{
    // The power for the current input index, one lane per bin.
    __m128 Cos[kGroups];
    __m128 Sin[kGroups];
    // The rotation per input step, fixed after construction.
    __m128 StepCos[kGroups];
    __m128 StepSin[kGroups];

    TRotors(int32_t first, int32_t length, double sign)
    {
        for (int32_t g = 0; g < kGroups; ++g) {
            alignas(16) float c[kSpectrumLanes];
            alignas(16) float s[kSpectrumLanes];
            for (int32_t l = 0; l < kSpectrumLanes; ++l) {
                double sv = 0.0;
                double cv = 1.0;
                // The angle is formed in double and rounded only as sine and cosine, because Turn
                // repeats the step along the whole line and its error adds up. With Length 8 and
                // Sign 1, bin 2 steps by pi / 2.
                SinCosSafe(sign * kSpectrumTwoPi * (first + g * kSpectrumLanes + l) / length, sv, cv);
                c[l] = static_cast<float>(cv);
                s[l] = static_cast<float>(sv);
            }
            StepCos[g] = _mm_load_ps(c);
            StepSin[g] = _mm_load_ps(s);
            Cos[g] = _mm_set1_ps(1.0f);
            Sin[g] = _mm_setzero_ps();
        }
    }

    // (cos, sin) <- (cos c - sin s, sin c + cos s).
    void Turn()
    {
        for (int32_t g = 0; g < kGroups; ++g) {
            // The new cosine waits in c, since the sine below still needs the old one.
            const __m128 c = _mm_sub_ps(_mm_mul_ps(Cos[g], StepCos[g]), _mm_mul_ps(Sin[g], StepSin[g]));
            Sin[g] = _mm_add_ps(_mm_mul_ps(Sin[g], StepCos[g]), _mm_mul_ps(Cos[g], StepSin[g]));
            Cos[g] = c;
        }
    }
};

// Lanes of V times Scale into Out[first ..], those below End only.
void StoreBins(const __m128 (&v)[kGroups], float scale, int32_t first, int32_t end, float* out)
{
    // A block may overhang the line, so the lanes pass through a buffer: with End 9 the block at 8
    // writes Out[8] and drops seven lanes.
    alignas(16) float lanes[kSpectrumBlock];
    for (int32_t g = 0; g < kGroups; ++g)
        _mm_store_ps(lanes + g * kSpectrumLanes, _mm_mul_ps(v[g], _mm_set1_ps(scale)));
    for (int32_t i = 0; i < kSpectrumBlock && first + i < end; ++i)
        out[first + i] = lanes[i];
}

float UnitaryScale(int32_t n)
{
    // Both directions use this factor, so a round trip scales by 1 / N; for N = 4 each way gives
    // 0.5.
    return static_cast<float>(1.0 / std::sqrt(static_cast<double>(n)));
}

// Z[x] e^(-i phi x) summed into (Re, Im), phi the rotors' angles.
void AddTerm(const float* zr, const float* zi, int32_t x, const TRotors& r, __m128 (&re)[kGroups],
             __m128 (&im)[kGroups])
{
    const __m128 a = _mm_set1_ps(zr[x]);
    const __m128 b = _mm_set1_ps(zi[x]);
    for (int32_t g = 0; g < kGroups; ++g) {
        // (a + ib)(cos - i sin): positive rotor angles give the negative exponent of the forward
        // transform.
        re[g] = _mm_add_ps(re[g], _mm_add_ps(_mm_mul_ps(a, r.Cos[g]), _mm_mul_ps(b, r.Sin[g])));
        im[g] = _mm_add_ps(im[g], _mm_sub_ps(_mm_mul_ps(b, r.Cos[g]), _mm_mul_ps(a, r.Sin[g])));
    }
}

} // namespace

void RealLineSpectrum(const float* v, int32_t n, float* re, float* im)
{
    const int32_t half = n / 2;
    const float scale = UnitaryScale(n);
    std::vector<float> sums(static_cast<size_t>(half));
    std::vector<float> differences(static_cast<size_t>(half));
    for (int32_t t = 1; t < half; ++t) {
        // Terms t and N - t have equal cosines and opposite sines, so one product serves both: for
        // N = 8, V[3] goes with V[5]. V[0] and V[N / 2] have no partner and are added apart; entry
        // 0 is not read.
        sums[t] = v[t] + v[n - t];
        differences[t] = v[n - t] - v[t];
    }
    for (int32_t first = 0; first <= half; first += kSpectrumBlock) {
        TRotors r(first, n, 1.0);
        __m128 sr[kGroups];
        __m128 si[kGroups];
        for (int32_t g = 0; g < kGroups; ++g) {
            sr[g] = _mm_set1_ps(v[0]);
            si[g] = _mm_setzero_ps();
        }
        for (int32_t t = 1; t < half; ++t) {
            r.Turn();
            const __m128 a = _mm_set1_ps(sums[t]);
            const __m128 b = _mm_set1_ps(differences[t]);
            for (int32_t g = 0; g < kGroups; ++g) {
                sr[g] = _mm_add_ps(sr[g], _mm_mul_ps(a, r.Cos[g]));
                si[g] = _mm_add_ps(si[g], _mm_mul_ps(b, r.Sin[g]));
            }
        }
        // Brings the rotors to t = N / 2, angle pi k, where the sine is zero: V[N / 2] adds to the
        // real part only. For N = 2 the loop above is empty and this is the only turn.
        r.Turn();
        const __m128 last = _mm_set1_ps(v[half]);
        for (int32_t g = 0; g < kGroups; ++g)
            sr[g] = _mm_add_ps(sr[g], _mm_mul_ps(last, r.Cos[g]));
        StoreBins(sr, scale, first, half + 1, re);
        StoreBins(si, scale, first, half + 1, im);
    }
}

void ComplexLineSpectrum(const float* zr, const float* zi, int32_t w, bool inverse, float* outRe,
                         float* outIm)
{
    const float scale = UnitaryScale(w);
    const double sign = inverse ? -1.0 : 1.0;
    if (w % 2 != 0) {
        // Every block reads the whole input again after earlier blocks have stored, hence the need
        // for separate output memory.
        for (int32_t first = 0; first < w; first += kSpectrumBlock) {
            TRotors r(first, w, sign);
            __m128 sr[kGroups] = {};
            __m128 si[kGroups] = {};
            for (int32_t x = 0; x < w; ++x) {
                AddTerm(zr, zi, x, r, sr, si);
                r.Turn();
            }
            StoreBins(sr, scale, first, w, outRe);
            StoreBins(si, scale, first, w, outIm);
        }
        return;
    }
    // Bin u + W/2 turns by pi more per step: the odd x change sign.
    const int32_t half = w / 2;
    for (int32_t first = 0; first < half; first += kSpectrumBlock) {
        TRotors r(first, w, sign);
        __m128 er[kGroups] = {};
        __m128 ei[kGroups] = {};
        __m128 odr[kGroups] = {};
        __m128 odi[kGroups] = {};
        for (int32_t x = 0; x < w; x += 2) {
            AddTerm(zr, zi, x, r, er, ei);
            r.Turn();
            AddTerm(zr, zi, x + 1, r, odr, odi);
            r.Turn();
        }
        __m128 sumR[kGroups];
        __m128 sumI[kGroups];
        __m128 diffR[kGroups];
        __m128 diffI[kGroups];
        for (int32_t g = 0; g < kGroups; ++g) {
            // For W = 6, bins 0 .. 2 are the sums and 3 .. 5 the differences of the same two
            // partial sums.
            sumR[g] = _mm_add_ps(er[g], odr[g]);
            sumI[g] = _mm_add_ps(ei[g], odi[g]);
            diffR[g] = _mm_sub_ps(er[g], odr[g]);
            diffI[g] = _mm_sub_ps(ei[g], odi[g]);
        }
        StoreBins(sumR, scale, first, half, outRe);
        StoreBins(sumI, scale, first, half, outIm);
        StoreBins(diffR, scale, first, half, outRe + half);
        StoreBins(diffI, scale, first, half, outIm + half);
    }
}

void RealLineFromSpectrum(const float* re, const float* im, int32_t n, float* out)
{
    const int32_t half = n / 2;
    const float scale = UnitaryScale(n);
    for (int32_t first = 0; first < n; first += kSpectrumBlock) {
        // Here the lanes are output samples and the turns run over the bins.
        TRotors r(first, n, 1.0);
        __m128 acc[kGroups];
        for (int32_t g = 0; g < kGroups; ++g)
            acc[g] = _mm_set1_ps(re[0]);
        for (int32_t k = 1; k < half; ++k) {
            r.Turn();
            const __m128 a = _mm_set1_ps(re[k]);
            const __m128 b = _mm_set1_ps(im[k]);
            for (int32_t g = 0; g < kGroups; ++g) {
                const __m128 t = _mm_sub_ps(_mm_mul_ps(a, r.Cos[g]), _mm_mul_ps(b, r.Sin[g]));
                // Doubled for bin N - k, the conjugate of bin k, which the half spectrum does not
                // store.
                acc[g] = _mm_add_ps(acc[g], _mm_add_ps(t, t));
            }
        }
        r.Turn();
        const __m128 last = _mm_set1_ps(re[half]);
        for (int32_t g = 0; g < kGroups; ++g)
            acc[g] = _mm_add_ps(acc[g], _mm_mul_ps(last, r.Cos[g]));
        StoreBins(acc, scale, first, n, out);
    }
}

} // namespace ov
