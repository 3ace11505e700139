#include "base/image/PlaneSampling.h"

#include "base/NumericHelpers.h"
#include "vcl/Rounding.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ov {

namespace {

// Where a block of Span pixels starting at V is put on a side of N pixels:
// V moved into Lo .. N - Span, and to Lo when the side is shorter than that.
int32_t PlaceBlock(int32_t v, int32_t lo, int32_t span, int32_t n)
{
    return std::max(lo, std::min(v, n - span));
}

// Sum of the N x N points Step apart from (X, Y), each read with the
// coordinates clamped into the plane: the block sums of a plane smaller than
// their block, whose plain reads would leave the plane.
float SumPointsClamped(const TBWImage& p, int32_t x, int32_t y, int32_t n, int32_t step)
{
    float sum = 0.0f;
    for (int32_t r = 0; r < n; ++r) {
        for (int32_t c = 0; c < n; ++c)
            sum += p.GetPixelClamped(x + c * step, y + r * step);
    }
    return sum;
}

// How a block of N pixels from V covers a side of Side pixels: Count pixels
// from First, and the last of them Extra more times where the side is
// shorter than the block.
struct TSpan
{
    int32_t First;
    int32_t Count;
    int64_t Extra;
};

TSpan SpanOf(int32_t v, int32_t n, int32_t side)
{
    if (n <= side) return {v, n, 0};
    return {0, side, static_cast<int64_t>(n) - side};
}

#if defined(__SSE2__)
// Floor of both lanes of V clamped to +-2e9 (NaN to -2e9), as two int32 in
// the low half; Frac gets V less its floor.
__m128i FloorPair(__m128d v, __m128d& frac)
{
    v = _mm_min_pd(_mm_max_pd(v, _mm_set1_pd(-kRoundLimit)), _mm_set1_pd(kRoundLimit));
    const __m128d truncated = _mm_cvtepi32_pd(_mm_cvttpd_epi32(v));
    const __m128d floor = _mm_sub_pd(truncated, _mm_and_pd(_mm_cmpgt_pd(truncated, v), _mm_set1_pd(1.0)));
    frac = _mm_sub_pd(v, floor);
    return _mm_cvttpd_epi32(floor);
}
#else
// Floor of X clamped to +-2e9, NaN to -2e9 (far outside any plane).
int32_t FloorClamped(double x)
{
    if (!(x >= -kRoundLimit)) return -2000000000;
    if (x > kRoundLimit) return 2000000000;
    const auto t = static_cast<int32_t>(x);
    return static_cast<double>(t) > x ? t - 1 : t;
}
#endif

// The nearest pixel index of V, halves to even. NaN goes far outside, so a
// lost coordinate reads and touches no pixel.
int32_t NearestIndex(double v)
{
    return v != v ? -2000000000 : RoundClamped(v);
}

} // namespace

int32_t FloatToPixelIndex(float v)
{
    // NaN goes far outside, so a lost coordinate reads OutValue. In double
    // V + 0.5 is exact, so only the tie rule decides.
    if (v != v) return -2000000000;
    return RoundClamped(static_cast<double>(v) + 0.5);
}

float TBWImage::Sum2x2(int32_t x, int32_t y) const
{
    x = PlaceBlock(x, 0, 2, Width);
    y = PlaceBlock(y, 0, 2, Height);
    if (Width < 2 || Height < 2) return SumPointsClamped(*this, x, y, 2, 1);
    const float* p = PixelPtr(x, y);
    return p[0] + p[1] + p[Width] + p[Width + 1];
}

float TBWImage::SumSparse2x2(int32_t x, int32_t y) const
{
    x = PlaceBlock(x, 1, 3, Width);
    y = PlaceBlock(y, 1, 3, Height);
    if (Width < 4 || Height < 4) return SumPointsClamped(*this, x - 1, y - 1, 2, 3);
    const float* p = PixelPtr(x - 1, y - 1);
    const ptrdiff_t up = 3 * static_cast<ptrdiff_t>(Width);
    return p[0] + p[3] + p[up] + p[up + 3];
}

float TBWImage::SumBlock(int32_t x, int32_t y, int32_t n) const
{
    if (n < 1) return 0.0f;
    if (Data == nullptr) return static_cast<float>(static_cast<double>(OutValue) * n * n);
    const TSpan cols = SpanOf(PlaceBlock(x, 0, n, Width), n, Width);
    const TSpan rows = SpanOf(PlaceBlock(y, 0, n, Height), n, Height);
    double sum = 0.0;
    for (int32_t j = 0; j < rows.Count; ++j) {
        const float* p = PixelPtr(cols.First, rows.First + j);
        double row = 0.0;
        for (int32_t i = 0; i < cols.Count; ++i)
            row += p[i];
        row += static_cast<double>(cols.Extra) * p[cols.Count - 1];
        sum += j == rows.Count - 1 ? row * static_cast<double>(rows.Extra + 1) : row;
    }
    return static_cast<float>(sum);
}

float TBWImage::Sum3x3(int32_t x, int32_t y) const
{
    const float* p = PixelPtr(x, y);
    const float* below = p - Width;
    const float* above = p + Width;
    return below[-1] + below[0] + below[1] + p[-1] + p[0] + p[1] + above[-1] + above[0] + above[1];
}

float TBWImage::Sum3x3Clamped(int32_t x, int32_t y) const
{
    x = PlaceBlock(x, 1, 2, Width);
    y = PlaceBlock(y, 1, 2, Height);
    if (Width < 3 || Height < 3) return SumPointsClamped(*this, x - 1, y - 1, 3, 1);
    return Sum3x3(x, y);
}

float TBWImage::GetPixelAveraged(int32_t x, int32_t y, int32_t n) const
{
    if (n <= 1) return GetPixel(x, y);
    if (n <= 3) return Sum3x3Clamped(x, y) * (1.0f / 9.0f);
    const int32_t o = (n + 2) / 4;
    const int32_t p = n / 4;
    float sum;
    if (n > 9)
        sum = SumSparse2x2(x - o, y - o) + SumSparse2x2(x + p, y - o) + SumSparse2x2(x - o, y + p) +
              SumSparse2x2(x + p, y + p);
    else
        sum = Sum2x2(x - o, y - o) + Sum2x2(x + p, y - o) + Sum2x2(x - o, y + p) + Sum2x2(x + p, y + p);
    return sum * (1.0f / 16.0f);
}

float TBWImage::Convolve3x3At(int32_t x, int32_t y, const float* kernel) const
{
    if (x > 0 && x < Width - 1 && y > 0 && y < Height - 1) return Kernel3x3At(PixelPtr(x, y), kernel, Width);
    float sum = 0.0f;
    for (int32_t r = 0; r < 3; ++r) {
        for (int32_t c = 0; c < 3; ++c)
            sum += kernel[3 * r + c] * GetPixelMirrored(x + c - 1, y + r - 1);
    }
    return sum;
}

float TBWImage::GetBilinear(float x, float y) const
{
    const int32_t c = FloatToPixelIndex(x);
    if (c < 0 || c > Width) return OutValue;
    const int32_t r = FloatToPixelIndex(y);
    if (r < 0 || r > Height) return OutValue;
    const double fx = static_cast<double>(x) + 1.0 - c;
    const double fy = static_cast<double>(y) + 1.0 - r;
    if (c > 0 && c < Width && r > 0 && r < Height) {
        const float* p = PixelPtr(c - 1, r - 1);
        return BilinearBlend(p[0], p[1], p[Width], p[Width + 1], fx, fy);
    }
    if (!EdgeExtend) return OutValue;
    return BilinearBlend(GetPixel(c - 1, r - 1), GetPixel(c, r - 1), GetPixel(c - 1, r), GetPixel(c, r), fx,
                         fy);
}

float TBWImage::GetBilinearClamped(float x, float y) const
{
    return GetBilinear(ClampSingle(x, 0.0f, static_cast<float>(Width - 1)),
                       ClampSingle(y, 0.0f, static_cast<float>(Height - 1)));
}

float TBWImage::Interpolate2x2(int32_t x, int32_t y, const float (&w)[4]) const
{
    if (x >= 0 && x < Width - 1 && y >= 0 && y < Height - 1) {
        const float* p = PixelPtr(x, y);
        return w[0] * p[0] + w[1] * p[1] + w[2] * p[Width] + w[3] * p[Width + 1];
    }
    if (x < -1 || x > Width - 1 || y < -1 || y > Height - 1) return OutValue;
    return w[0] * GetPixel(x, y) + w[1] * GetPixel(x + 1, y) + w[2] * GetPixel(x, y + 1) +
           w[3] * GetPixel(x + 1, y + 1);
}

void Bilinear4::SetStart(double x0, double y0)
{
    for (int32_t i = 0; i < kLanes; ++i)
        T[i] = i;
    X0 = x0;
    Y0 = y0;
}

void Bilinear4::SetStep(double dx, double dy)
{
    DX = dx;
    DY = dy;
    Increment = kLanes;
}

void Bilinear4::Advance()
{
#if defined(__SSE2__)
    // The four lanes in two double pairs for the positions and one float
    // vector for the weights: the same operations as the scalar form, without
    // its branches. Positions beyond +-2e9 (and NaN) clamp to the far outside.
    const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(T.data()));
    const __m128d tLo = _mm_cvtepi32_pd(t);
    const __m128d tHi = _mm_cvtepi32_pd(_mm_srli_si128(t, 8));
    const __m128d dx = _mm_set1_pd(DX);
    const __m128d dy = _mm_set1_pd(-DY);
    const __m128d x0 = _mm_set1_pd(X0);
    const __m128d y0 = _mm_set1_pd(Y0);
    __m128d fracLo, fracHi;
    const __m128i cx = _mm_unpacklo_epi64(FloorPair(_mm_add_pd(_mm_mul_pd(tLo, dx), x0), fracLo),
                                          FloorPair(_mm_add_pd(_mm_mul_pd(tHi, dx), x0), fracHi));
    const __m128 fx = _mm_movelh_ps(_mm_cvtpd_ps(fracLo), _mm_cvtpd_ps(fracHi));
    const __m128i cy = _mm_unpacklo_epi64(FloorPair(_mm_add_pd(_mm_mul_pd(tLo, dy), y0), fracLo),
                                          FloorPair(_mm_add_pd(_mm_mul_pd(tHi, dy), y0), fracHi));
    const __m128 fy = _mm_movelh_ps(_mm_cvtpd_ps(fracLo), _mm_cvtpd_ps(fracHi));
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 gx = _mm_sub_ps(one, fx);
    const __m128 gy = _mm_sub_ps(one, fy);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(CX.data()), cx);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(CY.data()), cy);
    _mm_storeu_ps(W11.data(), _mm_mul_ps(fx, fy));
    _mm_storeu_ps(W10.data(), _mm_mul_ps(fx, gy));
    _mm_storeu_ps(W01.data(), _mm_mul_ps(gx, fy));
    _mm_storeu_ps(W00.data(), _mm_mul_ps(gx, gy));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(T.data()), _mm_add_epi32(t, _mm_set1_epi32(Increment)));
#else
    for (int32_t i = 0; i < kLanes; ++i) {
        const double x = T[i] * DX + X0;
        const double y = T[i] * -DY + Y0;
        CX[i] = FloorClamped(x);
        CY[i] = FloorClamped(y);
        const auto fx = static_cast<float>(x - CX[i]);
        const auto fy = static_cast<float>(y - CY[i]);
        W11[i] = fx * fy;
        W10[i] = fx * (1.0f - fy);
        W01[i] = (1.0f - fx) * fy;
        W00[i] = (1.0f - fx) * (1.0f - fy);
        T[i] += Increment;
    }
#endif
}

void TBWImage::GetBilinear4(Bilinear4& sampler, float (&out)[4]) const
{
    sampler.Advance();
    for (int32_t i = 0; i < Bilinear4::kLanes; ++i) {
        const int32_t cx = sampler.CX[i];
        const int32_t cy = sampler.CY[i];
        if (cx < 0 || cx > Width || cy < 0 || cy > Height) {
            out[i] = OutValue;
        } else if (cx > 0 && cx < Width && cy > 0 && cy < Height) {
            const float* p = PixelPtr(cx - 1, cy - 1);
            out[i] = sampler.W00[i] * p[0] + sampler.W10[i] * p[1] + sampler.W01[i] * p[Width] +
                     sampler.W11[i] * p[Width + 1];
        } else if (EdgeExtend) {
            out[i] = sampler.W00[i] * GetPixel(cx - 1, cy - 1) + sampler.W10[i] * GetPixel(cx, cy - 1) +
                     sampler.W01[i] * GetPixel(cx - 1, cy) + sampler.W11[i] * GetPixel(cx, cy);
        } else {
            out[i] = OutValue;
        }
    }
}

TBWImage::TTentSample TBWImage::GetPixelTent(float x, float y, float defaultWeight) const
{
    const int32_t i = NearestIndex(x);
    const int32_t j = NearestIndex(y);
    if (!Inside(i, j)) return {0.0f, defaultWeight};
    const double a = 0.5 - std::fabs(static_cast<double>(x) - i);
    const double b = 0.5 - std::fabs(static_cast<double>(y) - j);
    const double weight = a * b;
    return {static_cast<float>(16.0 * GetPixelFast(i, j) * weight), static_cast<float>(weight)};
}

void TBWImage::SplatBilinear(float x, float y, float v)
{
    const int32_t i = NearestIndex(static_cast<double>(x) - 0.5);
    const int32_t j = NearestIndex(static_cast<double>(y) - 0.5);
    const double fx = static_cast<double>(x) - i;
    const double fy = static_cast<double>(y) - j;
    AddToPixel(i, j, static_cast<float>((1.0 - fx) * (1.0 - fy) * v));
    AddToPixel(i + 1, j, static_cast<float>(fx * (1.0 - fy) * v));
    AddToPixel(i, j + 1, static_cast<float>((1.0 - fx) * fy * v));
    AddToPixel(i + 1, j + 1, static_cast<float>(fx * fy * v));
}

float TBWImage::GridSampleMean(int32_t x, int32_t y, float ceiling, int32_t n) const
{
    // A factor below 1 would divide by zero; the finest grid stands in.
    const int64_t cells = 4 * static_cast<int64_t>(std::max(n, 1));
    const int32_t sx = static_cast<int32_t>(Width / cells);
    const int32_t sy = static_cast<int32_t>(Height / cells);
    float sum = 0.0f;
    for (int32_t r = 0; r < 4; ++r) {
        const int32_t py = y + sy * r;
        for (int32_t c = 0; c < 4; ++c) {
            const int32_t px = x + sx * c;
            const float mean = (GetPixelMirrored(px, py) + GetPixelMirrored(px + 1, py) +
                                GetPixelMirrored(px, py + 1) + GetPixelMirrored(px + 1, py + 1)) *
                               0.25f;
            sum += std::min(mean, ceiling);
        }
    }
    return sum * (1.0f / 16.0f);
}

} // namespace ov
