#include "atlas/MappedTriangles.h"

#include "atlas/MappedRows.h"
#include "documents/drawing/Img32Frac.h"
#include "documents/drawing/TImg32.h"
#include "documents/drawing/TImg8.h"
#include "platform/Processor.h"
#include "vcl/Rounding.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ov {

namespace {

constexpr double kMinRowGap = 0.0105;
constexpr double kMaxTextureStep = 500.0;
constexpr double kMaxTextureOffset = 500000.0;
// Texture positions are stepped along a row with 15 fraction bits.
constexpr double kFixedOne = 32768.0;
constexpr double kFixedInverse = 1.0 / kFixedOne;
constexpr uint32_t kMarkMask = 0xFF000000;

struct TRoundedVertex
{
    int64_t X;
    int64_t Y;
};

double EdgeSlope(const TRoundedVertex& a, const TRoundedVertex& b)
{
    if (a.Y == b.Y) return 0.0;
    return static_cast<double>(b.X - a.X) / static_cast<double>(b.Y - a.Y);
}

// Walks the triangle's rows between FirstRow and LastRow and hands each
// row's span, clipped to 0..Width - 1, to Span(y, left, right). The
// vertices are rounded to whole pixels; the long edge (top to bottom) and
// the short edges (top to middle, then middle to bottom) bound each row.
// Only rows and columns on the surface are visited, so a vertex far off the
// chart costs nothing.
template <class SpanFn>
void WalkTriangle(const TMapVertex& v0, const TMapVertex& v1, const TMapVertex& v2, int32_t firstRow,
                  int32_t lastRow, int32_t width, SpanFn&& span)
{
    TRoundedVertex p[3] = {{RoundClamped(v0.X), RoundClamped(v0.Y)},
                           {RoundClamped(v1.X), RoundClamped(v1.Y)},
                           {RoundClamped(v2.X), RoundClamped(v2.Y)}};
    std::stable_sort(p, p + 3, [](const TRoundedVertex& a, const TRoundedVertex& b) { return a.Y < b.Y; });
    const TRoundedVertex& top = p[0];
    const TRoundedVertex& middle = p[1];
    const TRoundedVertex& bottom = p[2];
    const double longSlope = EdgeSlope(top, bottom);
    const double upperSlope = EdgeSlope(top, middle);
    const double lowerSlope = EdgeSlope(middle, bottom);
    const int64_t first = std::max<int64_t>(top.Y, firstRow);
    const int64_t last = std::min<int64_t>(bottom.Y, lastRow);
    for (int64_t y = first; y <= last; ++y) {
        const double xa = static_cast<double>(top.X) + static_cast<double>(y - top.Y) * longSlope;
        double xb;
        if (y <= middle.Y && top.Y != middle.Y)
            xb = static_cast<double>(top.X) + static_cast<double>(y - top.Y) * upperSlope;
        else
            xb = static_cast<double>(middle.X) + static_cast<double>(y - middle.Y) * lowerSlope;
        const int32_t a = RoundClamped(xa), b = RoundClamped(xb);
        const int32_t left = std::max(std::min(a, b), 0);
        const int32_t right = std::min(std::max(a, b), width - 1);
        if (left <= right) span(static_cast<int32_t>(y), left, right);
    }
}

// The texture position of the row's first pixel and its step, fixed point.
struct TFixedRow
{
    int64_t U, V, DU, DV;
};

TFixedRow FixedRowStart(const TTextureMap& map, int32_t x, int32_t y)
{
    return {std::llrint((map.Dudx * x + map.Dudy * y + map.U0) * kFixedOne),
            std::llrint((map.Dvdx * x + map.Dvdy * y + map.V0) * kFixedOne),
            std::llrint(map.Dudx * kFixedOne), std::llrint(map.Dvdx * kFixedOne)};
}

float FixedToFloat(int64_t f)
{
    return static_cast<float>(static_cast<double>(f) * kFixedInverse);
}

// The samplers' grid position, 256 (position) - 0.5 rounded halves to even
// as SampleBilinear rounds it, from a fixed-point position without leaving
// integers: F / 128 - 0.5 is a tie exactly when F is a multiple of 128.
int64_t SampleGrid(int64_t f)
{
    const int64_t r = f >> 7;
    return (f & 127) == 0 ? r & ~int64_t{1} : r;
}

// A texture's pixels held in locals for the row loops: the surface's
// writes could otherwise alias its size and force reloads.
template <class P, class T> struct TTextureView
{
    const T& Texture;
    const P* Pixels;
    int64_t Width;
    int64_t Height;
    // The 2 x 2 block at (Cx, Cy) lies inside.
    bool Holds(int64_t cx, int64_t cy) const
    {
        return Pixels != nullptr && cx >= 0 && cy >= 0 && cx < Width - 1 && cy < Height - 1;
    }
};

// The 2 x 2 block of both fixed-point positions, first and last of a
// row, lies inside the texture; the positions between then do too, since
// they lie on the line between.
template <class View> bool SpanInside(const View& view, const TFixedRow& f, int32_t steps)
{
    const auto holds = [&](int64_t fu, int64_t fv) {
        return view.Holds(SampleGrid(fu) >> 8, SampleGrid(fv) >> 8);
    };
    return holds(f.U, f.V) && holds(f.U + steps * f.DU, f.V + steps * f.DV);
}

// TImg8::SampleBilinear at a fixed-point position whose 2 x 2 block lies
// inside: BilinearByte's blend, written out so that it stays in the loop.
uint32_t SampleGreyInside(const TTextureView<uint8_t, TImg8>& view, int64_t fu, int64_t fv)
{
    const int64_t gx = SampleGrid(fu), gy = SampleGrid(fv);
    const uint8_t* p = view.Pixels + (gy >> 8) * view.Width + (gx >> 8);
    const uint8_t* q = p + view.Width;
    const uint32_t wx = static_cast<uint32_t>(gx & 255), wy = static_cast<uint32_t>(gy & 255);
    return ((q[0] * (256 - wx) + q[1] * wx) * wy + (p[0] * (256 - wx) + p[1] * wx) * (256 - wy)) >> 16;
}

// Texture positions of a row inside a texture below 65536 pixels a side fit
// in 32 bits (15 fraction bits), which lets four of them share a register.
constexpr int64_t kMaxSseGreySide = 65535;
// The AVX2 rows also address the texture's pixels with 32-bit offsets.
constexpr int64_t kMaxAvx2Pixels = 0x7FFFFFFF;

// Spans inside the texture may take the AVX2 rows.
template <class View> bool Avx2Rows(const View& view)
{
    return view.Pixels != nullptr && view.Width <= kMaxSseGreySide && view.Height <= kMaxSseGreySide &&
           view.Width * view.Height <= kMaxAvx2Pixels && platform::CPUHasAVX2();
}

// SampleGrid in each 32-bit lane.
__m128i SampleGridSse(__m128i f)
{
    const __m128i tie = _mm_cmpeq_epi32(_mm_and_si128(f, _mm_set1_epi32(127)), _mm_setzero_si128());
    return _mm_andnot_si128(_mm_and_si128(tie, _mm_set1_epi32(1)), _mm_srai_epi32(f, 7));
}

// The texture's step from one chart row to the next, fixed point.
struct TFixedStep
{
    int64_t U, V;
};

mapped_rows::TSpanSteps SpanSteps(const TFixedRow& start, const TFixedStep& nextRow)
{
    return {start.U, start.V, start.DU, start.DV, nextRow.U, nextRow.V};
}

// The row's start Done pixels on.
TFixedRow Skipped(const TFixedRow& start, int32_t done)
{
    return {start.U + done * start.DU, start.V + done * start.DV, start.DU, start.DV};
}

// A row's grey pixels four at a time, for a span whose 2 x 2 blocks all lie
// inside: the same blend and threshold as SampleGreyInside and the scalar
// loop. Both blends are exact: the one along a row as 16-bit pairs summed to
// 32 bits, the one between rows in floats, whose products and sum are whole
// numbers below 2^24.
void FillGreyRowInsideSse(const TTextureView<uint8_t, TImg8>& view, const TFixedRow& start,
                          const TFixedStep& nextRow, uint32_t* row, int32_t left, int32_t right, uint32_t red,
                          uint32_t green, uint32_t blue, uint32_t mark)
{
    const uint8_t* pixels = view.Pixels;
    const int64_t width = view.Width;
    const auto lanes = [](int64_t f, int64_t d) {
        return _mm_set_epi32(static_cast<int32_t>(f + 3 * d), static_cast<int32_t>(f + 2 * d),
                             static_cast<int32_t>(f + d), static_cast<int32_t>(f));
    };
    __m128i u = lanes(start.U, start.DU), v = lanes(start.V, start.DV);
    const __m128i du = _mm_set1_epi32(static_cast<int32_t>(4 * start.DU));
    const __m128i dv = _mm_set1_epi32(static_cast<int32_t>(4 * start.DV));
    const __m128i byte = _mm_set1_epi32(255), full = _mm_set1_epi32(256), zero = _mm_setzero_si128();
    const __m128i markMask = _mm_set1_epi32(static_cast<int32_t>(kMarkMask));
    const __m128i ownMark = _mm_set1_epi32(static_cast<int32_t>(mark)), dark = _mm_set1_epi32(4);
    const __m128i redK = _mm_set1_epi32(static_cast<int32_t>(red)),
                  greenK = _mm_set1_epi32(static_cast<int32_t>(green));
    const __m128i blueK = _mm_set1_epi32(static_cast<int32_t>(blue));
    // The texture rows are read far apart, one pair a chart row, in short
    // spans the processor does not foresee: asking for the next chart row's
    // pixels while this one is drawn hides most of the wait for memory.
    const int64_t lastBlock = view.Width * (view.Height - 1) - 1;
    int64_t aheadU = start.U + nextRow.U, aheadV = start.V + nextRow.V;
    int32_t x = left;
    for (; x + 3 <= right; x += 4, u = _mm_add_epi32(u, du), v = _mm_add_epi32(v, dv)) {
        const int64_t ahead = std::clamp((aheadV >> 15) * width + (aheadU >> 15), int64_t{0}, lastBlock);
        _mm_prefetch(reinterpret_cast<const char*>(pixels + ahead), _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char*>(pixels + ahead + width), _MM_HINT_T0);
        aheadU += 4 * start.DU;
        aheadV += 4 * start.DV;
        const __m128i gx = SampleGridSse(u), gy = SampleGridSse(v);
        alignas(16) int32_t cx[4], cy[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(cx), _mm_srai_epi32(gx, 8));
        _mm_store_si128(reinterpret_cast<__m128i*>(cy), _mm_srai_epi32(gy, 8));
        // Each lane holds its 2 x 2 block: the lower row's two bytes, then the
        // upper row's.
        uint32_t block[4];
        for (int k = 0; k < 4; ++k) {
            const uint8_t* p = pixels + cy[k] * width + cx[k];
            uint16_t lower, upper;
            std::memcpy(&lower, p, 2);
            std::memcpy(&upper, p + width, 2);
            block[k] = lower | static_cast<uint32_t>(upper) << 16;
        }
        const __m128i blocks = _mm_set_epi32(static_cast<int32_t>(block[3]), static_cast<int32_t>(block[2]),
                                             static_cast<int32_t>(block[1]), static_cast<int32_t>(block[0]));
        const __m128i wx = _mm_and_si128(gx, byte);
        const __m128i wxPair = _mm_or_si128(_mm_sub_epi32(full, wx), _mm_slli_epi32(wx, 16));
        // Lanes 0 and 1, then 2 and 3: each row's blend along x as a 32-bit sum.
        const __m128 first = _mm_castsi128_ps(_mm_madd_epi16(
            _mm_unpacklo_epi8(blocks, zero), _mm_shuffle_epi32(wxPair, _MM_SHUFFLE(1, 1, 0, 0))));
        const __m128 second = _mm_castsi128_ps(_mm_madd_epi16(
            _mm_unpackhi_epi8(blocks, zero), _mm_shuffle_epi32(wxPair, _MM_SHUFFLE(3, 3, 2, 2))));
        const __m128 hp =
            _mm_cvtepi32_ps(_mm_castps_si128(_mm_shuffle_ps(first, second, _MM_SHUFFLE(2, 0, 2, 0))));
        const __m128 hq =
            _mm_cvtepi32_ps(_mm_castps_si128(_mm_shuffle_ps(first, second, _MM_SHUFFLE(3, 1, 3, 1))));
        const __m128i wy = _mm_and_si128(gy, byte);
        const __m128 blend = _mm_add_ps(_mm_mul_ps(hq, _mm_cvtepi32_ps(wy)),
                                        _mm_mul_ps(hp, _mm_cvtepi32_ps(_mm_sub_epi32(full, wy))));
        const __m128i g = _mm_srli_epi32(_mm_cvttps_epi32(blend), 16);
        // Products below 2^16 in the low halves of the lanes.
        const auto scaled = [&](__m128i k) { return _mm_srli_epi32(_mm_mullo_epi16(g, k), 8); };
        const __m128i colour = _mm_or_si128(_mm_or_si128(ownMark, _mm_slli_epi32(scaled(redK), 16)),
                                            _mm_or_si128(_mm_slli_epi32(scaled(greenK), 8), scaled(blueK)));
        __m128i* out = reinterpret_cast<__m128i*>(row + x);
        const __m128i old = _mm_loadu_si128(out);
        const __m128i own = _mm_cmpeq_epi32(_mm_and_si128(old, markMask), ownMark);
        const __m128i write = _mm_andnot_si128(own, _mm_cmpgt_epi32(g, dark));
        _mm_storeu_si128(out, _mm_or_si128(_mm_and_si128(write, colour), _mm_andnot_si128(write, old)));
    }
    for (int64_t fu = start.U + (x - left) * start.DU, fv = start.V + (x - left) * start.DV; x <= right;
         ++x, fu += start.DU, fv += start.DV) {
        if ((row[x] & kMarkMask) == mark) continue;
        const uint32_t g = SampleGreyInside(view, fu, fv);
        if (g > 4) row[x] = mark | (red * g >> 8) << 16 | (green * g >> 8) << 8 | blue * g >> 8;
    }
}

// The same anywhere, pixels outside counting as 0.
uint32_t SampleGrey(const TTextureView<uint8_t, TImg8>& view, int64_t fu, int64_t fv)
{
    if (view.Holds(SampleGrid(fu) >> 8, SampleGrid(fv) >> 8)) return SampleGreyInside(view, fu, fv);
    return view.Texture.SampleBilinear(FixedToFloat(fu), FixedToFloat(fv));
}

// TImg32::SampleBilinear at a fixed-point position whose 2 x 2 block lies
// inside a plain-memory texture (rows one after the other from the bottom).
uint32_t SampleColourInside(const TTextureView<uint32_t, TImg32>& view, int64_t fu, int64_t fv, bool sse)
{
    const int64_t gx = SampleGrid(fu), gy = SampleGrid(fv);
    const uint32_t* p = view.Pixels + (gy >> 8) * view.Width + (gx >> 8);
    const uint32_t* q = p + view.Width;
    const auto wx = static_cast<int32_t>(gx & 255), wy = static_cast<int32_t>(gy & 255);
    return sse ? BilinearPixelSse(p[0], p[1], q[0], q[1], wx, wy)
               : BilinearPixel128(p[0], p[1], q[0], q[1], wx, wy);
}

// The same with SSE, scaled by C (0..256) in the same lanes: the blends of
// BilinearPixelSse, (p0 256 + w (p1 - p0)) shr 8 in 16-bit lanes, first
// along both rows at once, then between them, so the bytes are the same.
uint32_t ScaledColourInsideSse(const TTextureView<uint32_t, TImg32>& view, int64_t fu, int64_t fv, __m128i c)
{
    const int64_t gx = SampleGrid(fu), gy = SampleGrid(fv);
    const uint32_t* p = view.Pixels + (gy >> 8) * view.Width + (gx >> 8);
    const __m128i zero = _mm_setzero_si128();
    const __m128i lower = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), zero);
    const __m128i upper =
        _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + view.Width)), zero);
    const auto blend = [](__m128i p0, __m128i p1, __m128i w) {
        return _mm_srli_epi16(_mm_add_epi16(_mm_slli_epi16(p0, 8), _mm_mullo_epi16(_mm_sub_epi16(p1, p0), w)),
                              8);
    };
    const __m128i across = blend(_mm_unpacklo_epi64(lower, upper), _mm_unpackhi_epi64(lower, upper),
                                 _mm_set1_epi16(static_cast<int16_t>(gx & 255)));
    const __m128i sample =
        blend(across, _mm_unpackhi_epi64(across, across), _mm_set1_epi16(static_cast<int16_t>(gy & 255)));
    const __m128i scaled = _mm_srli_epi16(_mm_mullo_epi16(sample, c), 8);
    return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(scaled, scaled)));
}

// The same anywhere, edges clamped.
uint32_t SampleColour(const TTextureView<uint32_t, TImg32>& view, int64_t fu, int64_t fv, bool sse)
{
    if (view.Holds(SampleGrid(fu) >> 8, SampleGrid(fv) >> 8)) return SampleColourInside(view, fu, fv, sse);
    return view.Texture.SampleBilinear(FixedToFloat(fu), FixedToFloat(fv), true, sse);
}

} // namespace

bool TriangleOutside(const TMapVertex& v0, const TMapVertex& v1, const TMapVertex& v2, int32_t w, int32_t h)
{
    return (v0.X < 0 && v1.X < 0 && v2.X < 0) || (v0.Y < 0 && v1.Y < 0 && v2.Y < 0) ||
           (v0.X > w && v1.X > w && v2.X > w) || (v0.Y > h && v1.Y > h && v2.Y > h);
}

bool SetupTextureMap(const TMapVertex& v0, const TMapVertex& v1, TMapVertex v2, TTextureMap& map)
{
    if (std::fabs(v2.Y - v1.Y) < kMinRowGap) v2.Y = v2.Y >= v1.Y ? v1.Y + kMinRowGap : v1.Y - kMinRowGap;
    const double x1 = v0.X, y1 = v0.Y, x2 = v1.X, y2 = v1.Y, x3 = v2.X, y3 = v2.Y;
    const double d = x1 * (y2 - y3) + x2 * (y3 - y1) + x3 * (y1 - y2);
    if (!(std::fabs(d) >= 1e-12)) return false;
    const auto solve = [&](double t1, double t2, double t3, double& dx, double& dy, double& c) {
        dx = (t1 * (y2 - y3) + t2 * (y3 - y1) + t3 * (y1 - y2)) / d;
        dy = (x1 * (t2 - t3) + x2 * (t3 - t1) + x3 * (t1 - t2)) / d;
        c = (x1 * (y2 * t3 - y3 * t2) + x2 * (y3 * t1 - y1 * t3) + x3 * (y1 * t2 - y2 * t1)) / d;
    };
    solve(v0.U, v1.U, v2.U, map.Dudx, map.Dudy, map.U0);
    solve(v0.V, v1.V, v2.V, map.Dvdx, map.Dvdy, map.V0);
    // Written so that a result that is not a number fails too.
    const auto small = [](double value, double limit) { return std::fabs(value) <= limit; };
    return small(map.Dudx, kMaxTextureStep) && small(map.Dudy, kMaxTextureStep) &&
           small(map.Dvdx, kMaxTextureStep) && small(map.Dvdy, kMaxTextureStep) &&
           small(map.U0, kMaxTextureOffset) && small(map.V0, kMaxTextureOffset);
}

void FillTriangleGrey(const TMapVertex& v0, const TMapVertex& v1, const TMapVertex& v2, const TImg8& texture,
                      TImg32& surface, double intensity, uint32_t tint, uint32_t mark)
{
    if (!surface.HasPixels() || TriangleOutside(v0, v1, v2, surface.Width, surface.Height)) return;
    const int32_t d = RoundClamped(intensity * 60.0);
    if (d <= 1) return;
    const uint32_t blueWeight = static_cast<uint32_t>(std::min(d, 256));
    const uint32_t greyWeight = static_cast<uint32_t>(std::min(RoundClamped(d * 0.7), 256));
    TTextureMap map;
    if (!SetupTextureMap(v0, v1, v2, map)) return;
    // Without a tint the grey is bluish: blue weighs d, red and green e.
    const bool tinted = (tint & 0xFFFFFF) != 0;
    const uint32_t red = tinted ? tint >> 16 & 255 : greyWeight;
    const uint32_t green = tinted ? tint >> 8 & 255 : greyWeight;
    const uint32_t blue = tinted ? tint & 255 : blueWeight;
    const TTextureView<uint8_t, TImg8> view{texture, texture.Pixels, texture.Width, texture.Height};
    const TFixedStep nextRow{std::llrint(map.Dudy * kFixedOne), std::llrint(map.Dvdy * kFixedOne)};
    const bool sse = platform::UseSSE() && view.Width <= kMaxSseGreySide && view.Height <= kMaxSseGreySide;
    // The first pixels of a span inside, eight at a time; how many.
    const bool avx2 = sse && Avx2Rows(view);
    const auto avx2Row = [&](const TFixedRow& start, uint32_t* row, int32_t left, int32_t right) {
        return avx2
                   ? mapped_rows::GreyRowAvx2(view.Pixels, view.Width, view.Height, SpanSteps(start, nextRow),
                                              row, left, right, red, green, blue, mark)
                   : 0;
    };
    WalkTriangle(v0, v1, v2, 0, surface.Height - 1, surface.Width,
                 [&](int32_t y, int32_t left, int32_t right) {
                     uint32_t* row = surface.PixelPtr(0, y);
                     const TFixedRow start = FixedRowStart(map, left, y);
                     const auto fill = [&](auto sample) {
                         TFixedRow f = start;
                         for (int32_t x = left; x <= right; ++x, f.U += f.DU, f.V += f.DV) {
                             if ((row[x] & kMarkMask) == mark) continue;
                             const uint32_t g = sample(f.U, f.V);
                             if (g > 4)
                                 row[x] = mark | (red * g >> 8) << 16 | (green * g >> 8) << 8 | blue * g >> 8;
                         }
                     };
                     const bool inside = SpanInside(view, start, right - left);
                     if (inside && sse) {
                         const int32_t done = avx2Row(start, row, left, right);
                         FillGreyRowInsideSse(view, Skipped(start, done), nextRow, row, left + done, right,
                                              red, green, blue, mark);
                     } else if (inside)
                         fill([&](int64_t u, int64_t v) { return SampleGreyInside(view, u, v); });
                     else
                         fill([&](int64_t u, int64_t v) { return SampleGrey(view, u, v); });
                 });
}

void FillTriangleColour(const TMapVertex& v0, const TMapVertex& v1, const TMapVertex& v2,
                        const TImg32& texture, TImg32& surface, double opacityPercent, uint32_t mark,
                        bool sse)
{
    if (!surface.HasPixels() || TriangleOutside(v0, v1, v2, surface.Width, surface.Height)) return;
    TTextureMap map;
    if (!SetupTextureMap(v0, v1, v2, map)) return;
    const uint32_t c = static_cast<uint32_t>(std::clamp(RoundClamped(opacityPercent * 2.56), 0, 256));
    const __m128i scale = _mm_set1_epi16(static_cast<int16_t>(c));
    const TTextureView<uint32_t, TImg32> view{texture, texture.Bitmap == nullptr ? texture.Pixels : nullptr,
                                              texture.Width, texture.Height};
    // The first pixels of a span inside, four at a time; how many.
    const bool avx2 = sse && Avx2Rows(view);
    const TFixedStep nextRow{std::llrint(map.Dudy * kFixedOne), std::llrint(map.Dvdy * kFixedOne)};
    const auto avx2Row = [&](const TFixedRow& start, uint32_t* row, int32_t left, int32_t right) {
        return avx2 ? mapped_rows::ColourRowAvx2(view.Pixels, view.Width, view.Height,
                                                 SpanSteps(start, nextRow), row, left, right, c, mark)
                    : 0;
    };
    WalkTriangle(v0, v1, v2, 1, surface.Height - 2, surface.Width,
                 [&](int32_t y, int32_t left, int32_t right) {
                     uint32_t* row = surface.PixelPtr(0, y);
                     const TFixedRow start = FixedRowStart(map, left, y);
                     const auto fill = [&](auto sample) {
                         TFixedRow f = start;
                         for (int32_t x = left; x <= right; ++x, f.U += f.DU, f.V += f.DV) {
                             if ((row[x] & kMarkMask) == mark) continue;
                             const uint32_t s = sample(f.U, f.V);
                             row[x] = mark | ((s >> 16 & 255) * c >> 8) << 16 |
                                      ((s >> 8 & 255) * c >> 8) << 8 | (s & 255) * c >> 8;
                         }
                     };
                     const bool inside = SpanInside(view, start, right - left);
                     if (inside && sse) {
                         const int32_t done = avx2Row(start, row, left, right);
                         TFixedRow f = Skipped(start, done);
                         for (int32_t x = left + done; x <= right; ++x, f.U += f.DU, f.V += f.DV)
                             if ((row[x] & kMarkMask) != mark)
                                 row[x] = mark | (ScaledColourInsideSse(view, f.U, f.V, scale) & 0xFFFFFF);
                     } else if (inside)
                         fill([&](int64_t u, int64_t v) { return SampleColourInside(view, u, v, false); });
                     else
                         fill([&](int64_t u, int64_t v) { return SampleColour(view, u, v, sse); });
                 });
}

} // namespace ov
