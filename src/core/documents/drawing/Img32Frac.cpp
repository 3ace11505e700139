#include "documents/drawing/Img32Frac.h"

#include "documents/drawing/TImg32.h"
#include "vcl/Rounding.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace ov {

namespace {

constexpr uint32_t kEvenBytes = 0x00FF00FFu;

// One pair with a 7-bit weight, bytes 0 and 2 and bytes 1 and 3 each in one
// multiply: no product exceeds 16 bits.
uint32_t Blend128(uint32_t p0, uint32_t p1, uint32_t w)
{
    const uint32_t even = (((p0 & kEvenBytes) * (128 - w) + (p1 & kEvenBytes) * w) >> 7) & kEvenBytes;
    const uint32_t odd =
        ((((p0 >> 8) & kEvenBytes) * (128 - w) + ((p1 >> 8) & kEvenBytes) * w) << 1) & ~kEvenBytes;
    return even | odd;
}

// Bytes of P in the low four 16-bit lanes.
__m128i Widen(uint32_t p)
{
    return _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int32_t>(p)), _mm_setzero_si128());
}

uint32_t Narrow(__m128i lanes)
{
    return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(lanes, lanes)));
}

// (p0 * 256 + w * (p1 - p0)) shr 8 per lane; the wrap-around of the 16-bit
// lanes leaves the exact result, which lies within 0..65280.
__m128i BlendLanes(__m128i p0, __m128i p1, __m128i w)
{
    const __m128i scaled = _mm_slli_epi16(p0, 8);
    return _mm_srli_epi16(_mm_add_epi16(scaled, _mm_mullo_epi16(_mm_sub_epi16(p1, p0), w)), 8);
}

// Positions become 1/256 pixel units; beyond +-2e9 (and NaN, which counts as
// far outside) they are clamped, so every position is defined and reads as
// outside when it is.
constexpr double kFixedLimit = 2000000000.0;

int32_t FixedOf(float v)
{
    const double t = 256.0 * static_cast<double>(v) - 0.5;
    if (!(t >= -kFixedLimit)) return -2000000000;
    if (t > kFixedLimit) return 2000000000;
    return RoundClamped(t);
}

// Four positions at once, as FixedOf does each: the maximum takes its second
// operand for NaN.
__m128i FixedOf4(__m128 v)
{
    const __m128d scale = _mm_set1_pd(256.0), half = _mm_set1_pd(0.5);
    const __m128d lo = _mm_set1_pd(-kFixedLimit), hi = _mm_set1_pd(kFixedLimit);
    const auto convert = [&](__m128d d) {
        d = _mm_sub_pd(_mm_mul_pd(d, scale), half);
        return _mm_cvtpd_epi32(_mm_min_pd(_mm_max_pd(d, lo), hi));
    };
    const __m128i low = convert(_mm_cvtps_pd(v));
    const __m128i high = convert(_mm_cvtps_pd(_mm_movehl_ps(v, v)));
    return _mm_unpacklo_epi64(low, high);
}

// The bilinear sample at the fixed-point position (Gx, Gy) of a W x H
// surface whose rows Row (y) gives: the block is read directly when it lies
// inside, else through the clamped or the zero-outside reads.
template <class R>
uint32_t SampleFixed(R row, int32_t w, int32_t h, int32_t gx, int32_t gy, bool clampOutside, bool sse)
{
    const int32_t ix = gx >> 8, iy = gy >> 8;
    const int32_t wx = gx & 255, wy = gy & 255;
    uint32_t p00, p10, p01, p11;
    if (ix >= 0 && ix < w - 1 && iy >= 0 && iy < h - 1) {
        const uint32_t* lower = row(iy) + ix;
        const uint32_t* upper = row(iy + 1) + ix;
        p00 = lower[0];
        p10 = lower[1];
        p01 = upper[0];
        p11 = upper[1];
    } else {
        const auto at = [&](int32_t x, int32_t y) -> uint32_t {
            if (clampOutside) {
                if (w < 1 || h < 1) return 0;
                return row(std::clamp(y, 0, h - 1))[std::clamp(x, 0, w - 1)];
            }
            return x >= 0 && y >= 0 && x < w && y < h ? row(y)[x] : 0;
        };
        p00 = at(ix, iy);
        p10 = at(ix + 1, iy);
        p01 = at(ix, iy + 1);
        p11 = at(ix + 1, iy + 1);
    }
    return sse ? BilinearPixelSse(p00, p10, p01, p11, wx, wy) : BilinearPixel128(p00, p10, p01, p11, wx, wy);
}

// The rows of a surface, each reached once through PixelPtr, so that a
// sampler reads any row without stepping a pointer from one row into the
// next (a bitmap keeps its rows top-down).
class TSourceRows
{
public:
    explicit TSourceRows(const TImg32& s)
        : rows_(static_cast<size_t>(std::max(s.Height, 0))), w_(s.Width), h_(s.Height)
    {
        for (int32_t y = 0; y < s.Height; ++y)
            rows_[static_cast<size_t>(y)] = s.PixelPtr(0, y);
    }

    uint32_t Sample(int32_t gx, int32_t gy, bool clampOutside, bool sse) const
    {
        return SampleFixed([this](int32_t y) { return rows_[static_cast<size_t>(y)]; }, w_, h_, gx, gy,
                           clampOutside, sse);
    }

    // Count samples at (Gx, Gy) into Out. The vector path blends two
    // samples whose blocks lie inside in one register: the lanes of each
    // take exactly the steps of BilinearPixelSse.
    void SampleRow(const int32_t* gx, const int32_t* gy, uint32_t* out, int32_t count, bool clampOutside,
                   bool sse) const
    {
        int32_t j = 0;
        if (sse) {
            for (; j + 2 <= count; j += 2) {
                const int32_t ixA = gx[j] >> 8, iyA = gy[j] >> 8;
                const int32_t ixB = gx[j + 1] >> 8, iyB = gy[j + 1] >> 8;
                if (!BlockInside(ixA, iyA) || !BlockInside(ixB, iyB)) {
                    out[j] = Sample(gx[j], gy[j], clampOutside, true);
                    out[j + 1] = Sample(gx[j + 1], gy[j + 1], clampOutside, true);
                    continue;
                }
                const auto pairOf = [](const uint32_t* a, const uint32_t* b) {
                    return _mm_unpacklo_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(a)),
                                              _mm_loadl_epi64(reinterpret_cast<const __m128i*>(b)));
                };
                // Lanes 0..3 sample A, 4..7 sample B.
                const __m128i lower =
                    pairOf(rows_[static_cast<size_t>(iyA)] + ixA, rows_[static_cast<size_t>(iyB)] + ixB);
                const __m128i upper = pairOf(rows_[static_cast<size_t>(iyA) + 1] + ixA,
                                             rows_[static_cast<size_t>(iyB) + 1] + ixB);
                const __m128i zero = _mm_setzero_si128();
                const auto weights = [](int32_t a, int32_t b) {
                    const auto wa = static_cast<int16_t>(a & 255), wb = static_cast<int16_t>(b & 255);
                    return _mm_setr_epi16(wa, wa, wa, wa, wb, wb, wb, wb);
                };
                const __m128i vx = weights(gx[j], gx[j + 1]);
                const __m128i vy = weights(gy[j], gy[j + 1]);
                const __m128i low =
                    BlendLanes(_mm_unpacklo_epi8(lower, zero), _mm_unpackhi_epi8(lower, zero), vx);
                const __m128i high =
                    BlendLanes(_mm_unpacklo_epi8(upper, zero), _mm_unpackhi_epi8(upper, zero), vx);
                const __m128i blended = BlendLanes(low, high, vy);
                _mm_storel_epi64(reinterpret_cast<__m128i*>(out + j), _mm_packus_epi16(blended, blended));
            }
        }
        for (; j < count; ++j)
            out[j] = Sample(gx[j], gy[j], clampOutside, sse);
    }

private:
    bool BlockInside(int32_t ix, int32_t iy) const
    {
        return ix >= 0 && ix < w_ - 1 && iy >= 0 && iy < h_ - 1;
    }

    std::vector<const uint32_t*> rows_;
    int32_t w_, h_;
};

// Op := Round(Opacity * 256), kept within 0..256.
int32_t OpacityWeight(float opacity)
{
    return std::clamp(RoundClamped(static_cast<double>(opacity) * 256.0), 0, 256);
}

// A sample onto a target pixel: weighed by the opacity and the sample's
// transparency, or copied when it is opaque at full opacity.
uint32_t BlendSample(uint32_t target, uint32_t sample, int32_t op, bool sse)
{
    const int32_t tt = static_cast<int32_t>(sample >> 24);
    if (tt == 0 && op >= 256) return sample;
    const int32_t w = ((255 - tt) * op) >> 8;
    return sse ? BlendPixelSse(target, sample, w) : BlendPixelScalar(target, sample, w);
}

// Fixed-point sampling positions of one target row, filled by a transform.
struct TFixedRowPositions
{
    explicit TFixedRowPositions(int32_t width)
        : Gx(static_cast<size_t>(width) + 3), Gy(static_cast<size_t>(width) + 3)
    {
    }
    std::vector<int32_t> Gx, Gy;
};

// Fills a whole target row by row from positions that Position (j, i, x, y)
// gives one at a time and Position4 (j, i, x, y) four at a time (columns j
// .. j + 3, the same single-precision operations in the same order).
template <class F, class F4>
void TransformTo(const TImg32& source, TImg32& target, bool clampOutside, bool sse, F position, F4 position4)
{
    if (!target.HasPixels()) return;
    const TSourceRows rows(source);
    TFixedRowPositions pos(target.Width);
    for (int32_t i = 0; i < target.Height; ++i) {
        int32_t j = 0;
        if (sse) {
            for (; j + 4 <= target.Width; j += 4) {
                __m128 x, y;
                position4(j, i, x, y);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(&pos.Gx[static_cast<size_t>(j)]), FixedOf4(x));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(&pos.Gy[static_cast<size_t>(j)]), FixedOf4(y));
            }
        }
        for (; j < target.Width; ++j) {
            float x, y;
            position(j, i, x, y);
            pos.Gx[static_cast<size_t>(j)] = FixedOf(x);
            pos.Gy[static_cast<size_t>(j)] = FixedOf(y);
        }
        rows.SampleRow(pos.Gx.data(), pos.Gy.data(), target.PixelPtr(0, i), target.Width, clampOutside, sse);
    }
}

__m128 ColumnsOf(int32_t j)
{
    return _mm_cvtepi32_ps(_mm_add_epi32(_mm_set1_epi32(j), _mm_setr_epi32(0, 1, 2, 3)));
}

// The loop directions of the in-place shifts: every source pixel is read
// before it is overwritten (the first matching sign case of dx <= 0 and dy <=
// 0, dx >= 0 and dy >= 0, dx <= 0 and dy >= 0, dx >= 0 and dy <= 0).
bool RowsDescend(double dx, double dy)
{
    return dy > 0 || (dy == 0 && dx > 0);
}

bool ColumnsDescend(double dx, double dy)
{
    return dx > 0 || (dx == 0 && dy > 0);
}

} // namespace

uint32_t BilinearPixel128(uint32_t lower0, uint32_t lower1, uint32_t upper0, uint32_t upper1, int32_t wx,
                          int32_t wy)
{
    const uint32_t hx = static_cast<uint32_t>(wx) >> 1, hy = static_cast<uint32_t>(wy) >> 1;
    return Blend128(Blend128(lower0, lower1, hx), Blend128(upper0, upper1, hx), hy);
}

uint32_t BilinearPixelSse(uint32_t lower0, uint32_t lower1, uint32_t upper0, uint32_t upper1, int32_t wx,
                          int32_t wy)
{
    const __m128i vx = _mm_set1_epi16(static_cast<int16_t>(wx));
    const __m128i vy = _mm_set1_epi16(static_cast<int16_t>(wy));
    const __m128i lower = BlendLanes(Widen(lower0), Widen(lower1), vx);
    const __m128i upper = BlendLanes(Widen(upper0), Widen(upper1), vx);
    return Narrow(BlendLanes(lower, upper, vy));
}

uint32_t BlendPixelScalar(uint32_t a, uint32_t b, int32_t w)
{
    // Each sum stays within 255 * 256, so two bytes share one multiply.
    const uint32_t wb = static_cast<uint32_t>(w), wa = 256 - wb;
    const uint32_t even = (((a & kEvenBytes) * wa + (b & kEvenBytes) * wb) >> 8) & kEvenBytes;
    const uint32_t odd = (((a >> 8) & kEvenBytes) * wa + ((b >> 8) & kEvenBytes) * wb) & ~kEvenBytes;
    return even | odd;
}

uint32_t BlendPixelSse(uint32_t a, uint32_t b, int32_t w)
{
    return Narrow(BlendLanes(Widen(a), Widen(b), _mm_set1_epi16(static_cast<int16_t>(w))));
}

void BlendRowCoverage(int32_t count, uint32_t* target, const uint32_t* source, const uint16_t* keep, bool sse)
{
    for (int32_t k = 0; k < count; ++k) {
        const int32_t b = 255 - keep[k] / 256;
        if (b == 0) continue;
        target[k] = sse ? BlendPixelSse(target[k], source[k], b) : BlendPixelScalar(target[k], source[k], b);
    }
}

uint32_t TImg32::SampleBilinear(float x, float y, bool clampOutside, bool sse) const
{
    return SampleFixed([this](int32_t row) { return PixelPtr(0, row); }, Width, Height, FixedOf(x),
                       FixedOf(y), clampOutside, sse);
}

void TImg32::DrawScaledTo(TImg32& target, int32_t cx, int32_t cy, float opacity, float scale, bool sse) const
{
    if (!HasPixels() || !target.HasPixels() || !(scale > 0)) return;
    const int64_t hw = RoundClamped(static_cast<double>(Width) * scale * 0.5);
    const int64_t hh = RoundClamped(static_cast<double>(Height) * scale * 0.5);
    const int64_t sw = RoundClamped(static_cast<double>(Width) * scale);
    const int64_t sh = RoundClamped(static_cast<double>(Height) * scale);
    const int64_t x0 = cx - hw, y0 = cy - hh;
    const int64_t left = std::max<int64_t>(x0, 0), right = std::min<int64_t>(x0 + sw - 2, target.Width - 1);
    const int64_t bottom = std::max<int64_t>(y0, 0), top = std::min<int64_t>(y0 + sh - 2, target.Height - 1);
    const int32_t op = OpacityWeight(opacity);
    for (int64_t y = bottom; y <= top; ++y) {
        uint32_t* row = target.PixelPtr(0, static_cast<int32_t>(y));
        const float sy = static_cast<float>(static_cast<double>(y - y0) / scale);
        for (int64_t x = left; x <= right; ++x) {
            const float sx = static_cast<float>(static_cast<double>(x - x0) / scale);
            row[x] = BlendSample(row[x], SampleBilinear(sx, sy, true, sse), op, sse);
        }
    }
}

void TImg32::DrawCenteredTo(TImg32& target, int32_t cx, int32_t cy, float opacity, bool sse) const
{
    if (!HasPixels() || !target.HasPixels()) return;
    const int64_t x0 = static_cast<int64_t>(cx) - Width / 2, y0 = static_cast<int64_t>(cy) - Height / 2;
    const int64_t left = std::max<int64_t>(x0, 0),
                  right = std::min<int64_t>(x0 + Width - 2, target.Width - 1);
    const int64_t bottom = std::max<int64_t>(y0, 0),
                  top = std::min<int64_t>(y0 + Height - 2, target.Height - 1);
    const int32_t op = OpacityWeight(opacity);
    for (int64_t y = bottom; y <= top; ++y) {
        uint32_t* row = target.PixelPtr(0, static_cast<int32_t>(y));
        const uint32_t* from = PixelPtr(0, static_cast<int32_t>(y - y0));
        for (int64_t x = left; x <= right; ++x)
            row[x] = BlendSample(row[x], from[x - x0], op, sse);
    }
}

void TImg32::RotateScaleTo(TImg32& target, float angle, float scale, bool sse) const
{
    const float s = std::sin(angle), c = std::cos(angle);
    const float scx = static_cast<float>(Width - 1) / 2, scy = static_cast<float>(Height - 1) / 2;
    const float tcx = static_cast<float>(target.Width - 1) / 2,
                tcy = static_cast<float>(target.Height - 1) / 2;
    const auto position = [=](int32_t j, int32_t i, float& x, float& y) {
        const float u = (static_cast<float>(j) - tcx) * scale, v = (static_cast<float>(i) - tcy) * scale;
        x = c * u + s * v + scx;
        y = -s * u + c * v + scy;
    };
    const auto position4 = [=](int32_t j, int32_t i, __m128& x, __m128& y) {
        const float v = (static_cast<float>(i) - tcy) * scale;
        const __m128 u = _mm_mul_ps(_mm_sub_ps(ColumnsOf(j), _mm_set1_ps(tcx)), _mm_set1_ps(scale));
        x = _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_set1_ps(c), u), _mm_set1_ps(s * v)), _mm_set1_ps(scx));
        y = _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_set1_ps(-s), u), _mm_set1_ps(c * v)), _mm_set1_ps(scy));
    };
    TransformTo(*this, target, true, sse, position, position4);
}

void TImg32::AffineTo(TImg32& target, float a, float b, float c, float d, float e, float f, bool sse) const
{
    const auto position = [=](int32_t j, int32_t i, float& x, float& y) {
        const float fj = static_cast<float>(j), fi = static_cast<float>(i);
        x = a * fj + b * fi + e;
        y = c * fj + d * fi + f;
    };
    const auto position4 = [=](int32_t j, int32_t i, __m128& x, __m128& y) {
        const float fi = static_cast<float>(i);
        const __m128 fj = ColumnsOf(j);
        x = _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_set1_ps(a), fj), _mm_set1_ps(b * fi)), _mm_set1_ps(e));
        y = _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_set1_ps(c), fj), _mm_set1_ps(d * fi)), _mm_set1_ps(f));
    };
    TransformTo(*this, target, false, sse, position, position4);
}

void TImg32::ShiftInt(int32_t dx, int32_t dy)
{
    if ((dx == 0 && dy == 0) || !HasPixels()) return;
    // Columns first .. last - 1 of a row take old columns first - dx ...
    const int64_t first = std::clamp<int64_t>(dx, 0, Width);
    const int64_t last = std::clamp<int64_t>(static_cast<int64_t>(Width) + dx, first, Width);
    const bool down = RowsDescend(dx, dy);
    for (int32_t k = 0; k < Height; ++k) {
        const int32_t i = down ? Height - 1 - k : k;
        uint32_t* row = PixelPtr(0, i);
        const int64_t from = static_cast<int64_t>(i) - dy;
        if (from < 0 || from >= Height || first == last) {
            std::fill(row, row + Width, 0u);
            continue;
        }
        // Rows are visited so that the source row is still unchanged; within
        // one row memmove copes with the overlap.
        std::memmove(row + first, PixelPtr(0, static_cast<int32_t>(from)) + (first - dx),
                     static_cast<size_t>(last - first) * 4);
        std::fill(row, row + first, 0u);
        std::fill(row + last, row + Width, 0u);
    }
}

void TImg32::ShiftSubPixel(double dx, double dy, bool sse)
{
    if (std::fabs(dx) < 0.15 && std::fabs(dy) < 0.15) return;
    if (!HasPixels()) return;
    if (std::isnan(dx) || std::isnan(dy)) {
        // Every position lies outside.
        Fill(0);
        return;
    }
    const double fx = std::fabs(dx - std::trunc(dx)), fy = std::fabs(dy - std::trunc(dy));
    if ((fx < 0.15 || fx > 0.85) && (fy < 0.15 || fy > 0.85)) {
        ShiftInt(RoundClamped(dx), RoundClamped(dy));
        return;
    }
    // In place: the loop order reads every pixel of a sample's block before
    // it is overwritten, or gives it weight 0.
    const TSourceRows rows(*this);
    const bool down = RowsDescend(dx, dy), back = ColumnsDescend(dx, dy);
    for (int32_t k = 0; k < Height; ++k) {
        const int32_t i = down ? Height - 1 - k : k;
        uint32_t* row = PixelPtr(0, i);
        const int32_t gy = FixedOf(static_cast<float>(i - dy));
        for (int32_t m = 0; m < Width; ++m) {
            const int32_t j = back ? Width - 1 - m : m;
            row[j] = rows.Sample(FixedOf(static_cast<float>(j - dx)), gy, false, sse);
        }
    }
}

} // namespace ov
