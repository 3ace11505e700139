#include "base/display/RowRuns.h"
#include "base/display/TRowJob.h"
#include "platform/Avx2Target.h"

#include <immintrin.h>

// The AVX2 forms of the vector kernels, eight pixels per step with the table
// reads done by gathers. They are only called on processors that have AVX2;
// everything after the target switch below is compiled for it, so it comes
// after the includes: no inline function of a header may be compiled here with
// AVX2 and then shared with code that runs anywhere.
//
// A lane computes what DisplayByte computes, with the same float operations
// and the same rounding; it then picks the wide table's index 4096 (black) or
// 4097 (white) for the end cases instead of a table entry.

OV_AVX2_BEGIN

namespace ov::rowruns {

namespace {

struct TChannel8
{
    TChannel8(const TChannel& c, const TWideTable& table)
        : Black(_mm256_set1_ps(c.Black)), White(_mm256_set1_ps(c.White)), Scale(_mm256_set1_ps(c.Scale)),
          Table(reinterpret_cast<const int*>(table.T))
    {
    }
    __m256 Black;
    __m256 White;
    __m256 Scale;
    const int* Table;
};

// The display bytes of eight values, one per 32-bit lane. The linear table is
// computed, any other one read by a gather.
template <bool Linear> __m256i Bytes8(__m256 v, const TChannel8& c)
{
    const __m256 below = _mm256_cmp_ps(v, c.Black, _CMP_LE_OQ);
    const __m256 above = _mm256_cmp_ps(v, c.White, _CMP_GE_OQ);
    __m256 t = _mm256_mul_ps(_mm256_sub_ps(v, c.Black), c.Scale);
    // NaN becomes 0 here: max returns its second operand when either is NaN.
    t = _mm256_min_ps(_mm256_max_ps(t, _mm256_setzero_ps()), _mm256_set1_ps(kTopIndex));
    __m256i index = _mm256_cvtps_epi32(t);
    if constexpr (Linear) {
        // White first, then black, which wins where both hold, as in DisplayByte.
        const __m256i bytes =
            _mm256_or_si256(_mm256_srli_epi32(index, 4), _mm256_srli_epi32(_mm256_castps_si256(above), 24));
        return _mm256_andnot_si256(_mm256_castps_si256(below), bytes);
    } else {
        index = _mm256_blendv_epi8(index, _mm256_set1_epi32(TWideTable::kAbove), _mm256_castps_si256(above));
        index = _mm256_blendv_epi8(index, _mm256_set1_epi32(TWideTable::kBelow), _mm256_castps_si256(below));
        return _mm256_and_si256(_mm256_i32gather_epi32(c.Table, index, 1), _mm256_set1_epi32(255));
    }
}

__m256 Load8(const float* p)
{
    return _mm256_loadu_ps(p);
}

__m256i Pack8(__m256i r, __m256i g, __m256i b)
{
    return _mm256_or_si256(b, _mm256_or_si256(_mm256_slli_epi32(g, 8), _mm256_slli_epi32(r, 16)));
}

__m256i Colors8(const uint32_t* colors, __m256i bytes)
{
    return _mm256_i32gather_epi32(reinterpret_cast<const int*>(colors), bytes, 4);
}

// Every run of the job: eight pixels at a time by Eight, the rest one by one
// by One; then Done. The run is copied so that its pointers stay in registers
// across the stores.
template <class Eight, class One> void Runs8(TRowJob& job, const Eight& eight, const One& one)
{
    ForEachRun(job, [&](const TRun& run) {
        const TRun r = run;
        int32_t i = 0;
        for (; i + 8 <= r.N; i += 8)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(r.Dest + i), eight(r, i));
        for (; i < r.N; ++i)
            r.Dest[i] = one(r, i);
    });
    job.SetDone();
}

template <bool Linear> void MonoGrey(TRowJob& job, const TChannel& g, const TChannel8& g8)
{
    Runs8(
        job,
        [&](const TRun& r, int32_t i) {
            const __m256i t = Bytes8<Linear>(Load8(r.Green + i), g8);
            return Pack8(t, t, t);
        },
        [&](const TRun& r, int32_t i) { return DisplayByte(r.Green[i], g) * 0x010101u; });
}

template <bool Linear> void MonoPalette(TRowJob& job, const TChannel& g, const TChannel8& g8)
{
    const uint32_t* colors = job.Colors;
    Runs8(
        job,
        [&](const TRun& r, int32_t i) { return Colors8(colors, Bytes8<Linear>(Load8(r.Green + i), g8)); },
        [&](const TRun& r, int32_t i) { return colors[DisplayByte(r.Green[i], g)]; });
}

template <bool Linear> void RGB(TRowJob& job, const TChannel& g, const TChannel8& g8, uint32_t flip)
{
    const __m256i flip8 = _mm256_set1_epi32(static_cast<int32_t>(flip));
    Runs8(
        job,
        [&](const TRun& r, int32_t i) {
            const __m256i c =
                Pack8(Bytes8<Linear>(Load8(r.Red + i), g8), Bytes8<Linear>(Load8(r.Green + i), g8),
                      Bytes8<Linear>(Load8(r.Blue + i), g8));
            return _mm256_xor_si256(c, flip8);
        },
        [&](const TRun& r, int32_t i) {
            return PackRGB(DisplayByte(r.Red[i], g), DisplayByte(r.Green[i], g), DisplayByte(r.Blue[i], g)) ^
                   flip;
        });
}

template <bool Linear> void LuminancePalette(TRowJob& job, const TChannel& g, const TChannel8& g8)
{
    const uint32_t* colors = job.Colors;
    const __m256 wg = _mm256_set1_ps(0.5f);
    const __m256 wr = _mm256_set1_ps(0.375f);
    const __m256 wb = _mm256_set1_ps(0.125f);
    Runs8(
        job,
        [&](const TRun& r, int32_t i) {
            // The order of Luminance: (green + red) + blue.
            const __m256 l = _mm256_add_ps(
                _mm256_add_ps(_mm256_mul_ps(wg, Load8(r.Green + i)), _mm256_mul_ps(wr, Load8(r.Red + i))),
                _mm256_mul_ps(wb, Load8(r.Blue + i)));
            return Colors8(colors, Bytes8<Linear>(l, g8));
        },
        [&](const TRun& r, int32_t i) {
            return colors[DisplayByte(Luminance(r.Red[i], r.Green[i], r.Blue[i]), g)];
        });
}

template <bool Linear> void RGBBalanced(TRowJob& job, const TChannel (&c)[3], const TChannel8 (&c8)[3])
{
    Runs8(
        job,
        [&](const TRun& r, int32_t i) {
            return Pack8(Bytes8<Linear>(Load8(r.Red + i), c8[1]), Bytes8<Linear>(Load8(r.Green + i), c8[0]),
                         Bytes8<Linear>(Load8(r.Blue + i), c8[2]));
        },
        [&](const TRun& r, int32_t i) {
            return PackRGB(DisplayByte(r.Red[i], c[1]), DisplayByte(r.Green[i], c[0]),
                           DisplayByte(r.Blue[i], c[2]));
        });
}

} // namespace

void MonoGreyAvx2(TRowJob& job)
{
    const TChannel g = GreenChannel(job);
    const TWideTable table(job.Lut);
    const TChannel8 g8(g, table);
    table.Linear ? MonoGrey<true>(job, g, g8) : MonoGrey<false>(job, g, g8);
}

void MonoPaletteAvx2(TRowJob& job)
{
    const TChannel g = GreenChannel(job);
    const TWideTable table(job.Lut);
    const TChannel8 g8(g, table);
    table.Linear ? MonoPalette<true>(job, g, g8) : MonoPalette<false>(job, g, g8);
}

void RGBAvx2(TRowJob& job, uint32_t flip)
{
    const TChannel g = GreenChannel(job);
    const TWideTable table(job.Lut);
    const TChannel8 g8(g, table);
    table.Linear ? RGB<true>(job, g, g8, flip) : RGB<false>(job, g, g8, flip);
}

void LuminancePaletteAvx2(TRowJob& job)
{
    const TChannel g = GreenChannel(job);
    const TWideTable table(job.Lut);
    const TChannel8 g8(g, table);
    table.Linear ? LuminancePalette<true>(job, g, g8) : LuminancePalette<false>(job, g, g8);
}

void RGBBalancedAvx2(TRowJob& job)
{
    const TChannel c[3] = {GreenChannel(job), RedChannel(job), BlueChannel(job)};
    const TWideTable tables[3] = {TWideTable(c[0].Lut), TWideTable(c[1].Lut), TWideTable(c[2].Lut)};
    const TChannel8 c8[3] = {TChannel8(c[0], tables[0]), TChannel8(c[1], tables[1]),
                             TChannel8(c[2], tables[2])};
    const bool linear = tables[0].Linear && tables[1].Linear && tables[2].Linear;
    linear ? RGBBalanced<true>(job, c, c8) : RGBBalanced<false>(job, c, c8);
}

} // namespace ov::rowruns

OV_AVX2_END
