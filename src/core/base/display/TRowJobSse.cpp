#include "base/display/RowRuns.h"
#include "base/display/TRowJob.h"

#include <emmintrin.h>

// The vector kernels of the row renderer, four pixels per step with SSE2, or
// eight with AVX2 on processors that have it (TRowJobAvx2.cpp). A lane
// computes what DisplayByte computes: the same float operations, the same
// rounding (halves to even) and the same clamp of the index; it then picks
// the wide table's index 4096 (black) or 4097 (white) for the end cases
// instead of a table entry. The table of the linear curve is computed instead
// of read. The direct linear kernel (RenderRGBSse2) reads no table at all. SSE2 has no gather, so the other
// tables are read lane by lane. The last pixels of a run that do not fill a step take the scalar form, so no
// kernel reads or writes past its run.

namespace ov {

using namespace rowruns;

namespace {

struct TChannel4
{
    TChannel4(const TChannel& c, const TWideTable& table)
        : Black(_mm_set1_ps(c.Black)), White(_mm_set1_ps(c.White)), Scale(_mm_set1_ps(c.Scale)),
          Table(table.T)
    {
    }
    __m128 Black;
    __m128 White;
    __m128 Scale;
    const uint8_t* Table;
};

__m128i Select(__m128 mask, __m128i a, __m128i b)
{
    const __m128i m = _mm_castps_si128(mask);
    return _mm_or_si128(_mm_and_si128(m, a), _mm_andnot_si128(m, b));
}

// The display bytes of four values, one per 32-bit lane.
template <bool Linear> __m128i Bytes4(__m128 v, const TChannel4& c)
{
    const __m128 below = _mm_cmple_ps(v, c.Black);
    const __m128 above = _mm_cmpge_ps(v, c.White);
    __m128 t = _mm_mul_ps(_mm_sub_ps(v, c.Black), c.Scale);
    // NaN becomes 0 here: max returns its second operand when either is NaN.
    t = _mm_min_ps(_mm_max_ps(t, _mm_setzero_ps()), _mm_set1_ps(kTopIndex));
    __m128i index = _mm_cvtps_epi32(t);
    if constexpr (Linear) {
        // White first, then black, which wins where both hold, as in DisplayByte.
        const __m128i bytes =
            _mm_or_si128(_mm_srli_epi32(index, 4), _mm_srli_epi32(_mm_castps_si128(above), 24));
        return _mm_andnot_si128(_mm_castps_si128(below), bytes);
    } else {
        index = Select(above, _mm_set1_epi32(TWideTable::kAbove), index);
        index = Select(below, _mm_set1_epi32(TWideTable::kBelow), index);
        alignas(16) int32_t i[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(i), index);
        return _mm_setr_epi32(c.Table[i[0]], c.Table[i[1]], c.Table[i[2]], c.Table[i[3]]);
    }
}

__m128 Load4(const float* p)
{
    return _mm_loadu_ps(p);
}

__m128i Pack4(__m128i r, __m128i g, __m128i b)
{
    return _mm_or_si128(b, _mm_or_si128(_mm_slli_epi32(g, 8), _mm_slli_epi32(r, 16)));
}

__m128i Colors4(const uint32_t* colors, __m128i bytes)
{
    alignas(16) int32_t t[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(t), bytes);
    return _mm_setr_epi32(static_cast<int32_t>(colors[t[0]]), static_cast<int32_t>(colors[t[1]]),
                          static_cast<int32_t>(colors[t[2]]), static_cast<int32_t>(colors[t[3]]));
}

// Every run of the job: four pixels at a time by Four, the rest one by one
// by One; then Done. The run is copied so that its pointers stay in registers
// across the stores.
template <class Four, class One> void Runs4(TRowJob& job, const Four& four, const One& one)
{
    ForEachRun(job, [&](const TRun& run) {
        const TRun r = run;
        int32_t i = 0;
        for (; i + 4 <= r.N; i += 4)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(r.Dest + i), four(r, i));
        for (; i < r.N; ++i)
            r.Dest[i] = one(r, i);
    });
    job.SetDone();
}

template <bool Linear> void MonoGrey(TRowJob& job, const TChannel& g, const TChannel4& g4)
{
    Runs4(
        job,
        [&](const TRun& r, int32_t i) {
            const __m128i t = Bytes4<Linear>(Load4(r.Green + i), g4);
            return Pack4(t, t, t);
        },
        [&](const TRun& r, int32_t i) { return DisplayByte(r.Green[i], g) * 0x010101u; });
}

template <bool Linear> void MonoPalette(TRowJob& job, const TChannel& g, const TChannel4& g4)
{
    const uint32_t* colors = job.Colors;
    Runs4(
        job,
        [&](const TRun& r, int32_t i) { return Colors4(colors, Bytes4<Linear>(Load4(r.Green + i), g4)); },
        [&](const TRun& r, int32_t i) { return colors[DisplayByte(r.Green[i], g)]; });
}

template <bool Linear> void RGB(TRowJob& job, const TChannel& g, const TChannel4& g4, uint32_t flip)
{
    const __m128i flip4 = _mm_set1_epi32(static_cast<int32_t>(flip));
    Runs4(
        job,
        [&](const TRun& r, int32_t i) {
            const __m128i c =
                Pack4(Bytes4<Linear>(Load4(r.Red + i), g4), Bytes4<Linear>(Load4(r.Green + i), g4),
                      Bytes4<Linear>(Load4(r.Blue + i), g4));
            return _mm_xor_si128(c, flip4);
        },
        [&](const TRun& r, int32_t i) {
            return PackRGB(DisplayByte(r.Red[i], g), DisplayByte(r.Green[i], g), DisplayByte(r.Blue[i], g)) ^
                   flip;
        });
}

constexpr float kTopByte = 255.0f;

// The display byte of the direct linear kernel: the value clamped into the
// levels, scaled to 0..255 and rounded half to even. Each clamp is written as
// the vector max and min compute it (the second operand when either is NaN),
// and the scaled value is kept inside 0..255, so that both forms agree on
// every input, levels that are not finite included.
uint32_t DirectByte(float v, float black, float white, float scale255)
{
    float c = v > black ? v : black;
    c = c < white ? c : white;
    float t = (c - black) * scale255;
    t = t > 0.0f ? t : 0.0f;
    t = t < kTopByte ? t : kTopByte;
    return static_cast<uint32_t>(_mm_cvtss_si32(_mm_set_ss(t)));
}

// The direct linear kernel. Its constants are locals of the loop, so that the
// stores, which may alias anything, do not force them back to memory.
void RGBDirect(TRowJob& job)
{
    const float black = job.Black, white = job.White, scale = job.Scale255;
    ForEachRun(job, [=](const TRun& run) {
        const __m128 black4 = _mm_set1_ps(black), white4 = _mm_set1_ps(white), scale4 = _mm_set1_ps(scale);
        const __m128 zero4 = _mm_setzero_ps(), top4 = _mm_set1_ps(kTopByte);
        const auto bytes4 = [&](const float* p) {
            const __m128 c = _mm_min_ps(_mm_max_ps(_mm_loadu_ps(p), black4), white4);
            const __m128 t = _mm_mul_ps(_mm_sub_ps(c, black4), scale4);
            return _mm_cvtps_epi32(_mm_min_ps(_mm_max_ps(t, zero4), top4));
        };
        const float* red = run.Red;
        const float* green = run.Green;
        const float* blue = run.Blue;
        uint32_t* dest = run.Dest;
        const int32_t n = run.N;
        int32_t i = 0;
        for (; i + 4 <= n; i += 4)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dest + i),
                             Pack4(bytes4(red + i), bytes4(green + i), bytes4(blue + i)));
        for (; i < n; ++i)
            dest[i] =
                PackRGB(DirectByte(red[i], black, white, scale), DirectByte(green[i], black, white, scale),
                        DirectByte(blue[i], black, white, scale));
    });
    job.SetDone();
}

template <bool Linear> void LuminancePalette(TRowJob& job, const TChannel& g, const TChannel4& g4)
{
    const uint32_t* colors = job.Colors;
    const __m128 wg = _mm_set1_ps(0.5f);
    const __m128 wr = _mm_set1_ps(0.375f);
    const __m128 wb = _mm_set1_ps(0.125f);
    Runs4(
        job,
        [&](const TRun& r, int32_t i) {
            // The order of Luminance: (green + red) + blue.
            const __m128 l =
                _mm_add_ps(_mm_add_ps(_mm_mul_ps(wg, Load4(r.Green + i)), _mm_mul_ps(wr, Load4(r.Red + i))),
                           _mm_mul_ps(wb, Load4(r.Blue + i)));
            return Colors4(colors, Bytes4<Linear>(l, g4));
        },
        [&](const TRun& r, int32_t i) {
            return colors[DisplayByte(Luminance(r.Red[i], r.Green[i], r.Blue[i]), g)];
        });
}

template <bool Linear> void RGBBalanced(TRowJob& job, const TChannel (&c)[3], const TChannel4 (&c4)[3])
{
    Runs4(
        job,
        [&](const TRun& r, int32_t i) {
            return Pack4(Bytes4<Linear>(Load4(r.Red + i), c4[1]), Bytes4<Linear>(Load4(r.Green + i), c4[0]),
                         Bytes4<Linear>(Load4(r.Blue + i), c4[2]));
        },
        [&](const TRun& r, int32_t i) {
            return PackRGB(DisplayByte(r.Red[i], c[1]), DisplayByte(r.Green[i], c[0]),
                           DisplayByte(r.Blue[i], c[2]));
        });
}

} // namespace

void TRowJob::RenderMonoPaletteSse()
{
    if (RowJobAvx2()) return MonoGreyAvx2(*this);
    const TChannel g = GreenChannel(*this);
    const TWideTable table(Lut);
    const TChannel4 g4(g, table);
    table.Linear ? MonoGrey<true>(*this, g, g4) : MonoGrey<false>(*this, g, g4);
}

void TRowJob::RenderMonoPalettePair()
{
    if (RowJobAvx2()) return MonoPaletteAvx2(*this);
    const TChannel g = GreenChannel(*this);
    const TWideTable table(Lut);
    const TChannel4 g4(g, table);
    table.Linear ? MonoPalette<true>(*this, g, g4) : MonoPalette<false>(*this, g, g4);
}

namespace {

void RenderRGBVector(TRowJob& job, uint32_t flip)
{
    if (RowJobAvx2()) return RGBAvx2(job, flip);
    const TChannel g = GreenChannel(job);
    const TWideTable table(job.Lut);
    const TChannel4 g4(g, table);
    table.Linear ? RGB<true>(job, g, g4, flip) : RGB<false>(job, g, g4, flip);
}

} // namespace

void TRowJob::RenderRGBSse()
{
    RenderRGBVector(*this, 0u);
}

void TRowJob::RenderRGBSse2()
{
    RGBDirect(*this);
}

void TRowJob::RenderRGBPair()
{
    RenderRGBVector(*this, 0xFFFFFFu);
}

void TRowJob::RenderLuminancePalettePair()
{
    if (RowJobAvx2()) return LuminancePaletteAvx2(*this);
    const TChannel g = GreenChannel(*this);
    const TWideTable table(Lut);
    const TChannel4 g4(g, table);
    table.Linear ? LuminancePalette<true>(*this, g, g4) : LuminancePalette<false>(*this, g, g4);
}

void TRowJob::RenderRGBBalancedPair()
{
    if (RowJobAvx2()) return RGBBalancedAvx2(*this);
    const TChannel c[3] = {GreenChannel(*this), RedChannel(*this), BlueChannel(*this)};
    const TWideTable tables[3] = {TWideTable(c[0].Lut), TWideTable(c[1].Lut), TWideTable(c[2].Lut)};
    const TChannel4 c4[3] = {TChannel4(c[0], tables[0]), TChannel4(c[1], tables[1]),
                             TChannel4(c[2], tables[2])};
    const bool linear = tables[0].Linear && tables[1].Linear && tables[2].Linear;
    linear ? RGBBalanced<true>(*this, c, c4) : RGBBalanced<false>(*this, c, c4);
}

} // namespace ov
