/*
 * Gives a luminance plane the colours of an 8-bit picture, and draws the aligned picture as a
 * preview bitmap. LumCombine gathers the run's settings once in a TCombine that the workers only
 * read, and each worker takes rows from a shared counter. For a luminance inside the range it
 * fetches the matching picture pixel, and CombinePixel brings both to a 0..1 scale, swaps in the
 * new brightness under the chosen model and maps the result back. The preview takes a separate
 * path on the calling thread and uses none of the colour models.
 */
#include "imaging/LumCombine.h"

#include "base/ParallelFor.h"
#include "base/geometry/TAlignMatrix.h"
#include "base/image/TAImage.h"
#include "base/image/TBWImage.h"
#include "documents/drawing/TImg32.h"
#include "platform/Processor.h"
#include "vcl/Rounding.h"
#include "vcl/TBitmap.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <immintrin.h>

namespace ov {

namespace {

// The two branches of f meet at the knee: the cube root of 0.008856 and 7.787 * 0.008856 + 16/116
// are both about 0.2069. LabFInverse switches at that value, and its factor 0.128419 is 1 / 7.787,
// so these constants must change together.
constexpr double kLabKnee = 0.008856;
constexpr double kLabSlope = 7.787;
constexpr double kLabOffset = 16.0 / 116.0;
// Sides a picture needs before its preview is smoothed.
constexpr int32_t kSmoothSide = 16;

float LabF(float t, bool fast)
{
    if (fast) return FastCubeRoot(t);
    const double v = t;
    return static_cast<float>(v > kLabKnee ? std::cbrt(v) : kLabSlope * v + kLabOffset);
}

float LabFInverse(float f)
{
    return f >= 0.206893f ? f * f * f : (f - static_cast<float>(kLabOffset)) * 0.128419f;
}

// Above 1 a channel gives its excess, weighted as in the luminance, to all three.
void SpreadOverflow(float& r, float& g, float& b)
{
    // With r = 1.5, g = 0.8, b = 0.2 the excess is 0.5 * 0.3 = 0.15, giving 1.15, 0.95 and 0.35.
    // The weights add up to 1, so the weighted brightness stays the same.
    float o = 0.0f;
    if (r > 1.0f) {
        o += (r - 1.0f) * 0.3f;
        r = 1.0f;
    }
    if (g > 1.0f) {
        o += (g - 1.0f) * 0.59f;
        g = 1.0f;
    }
    if (b > 1.0f) {
        o += (b - 1.0f) * 0.11f;
        b = 1.0f;
    }
    if (o > 0.0f) {
        r += o;
        g += o;
        b += o;
    }
}

// K and S turn a colour byte p into (p + K) * S with S = 1 / (K + 255), so 255 gives 1 whatever
// the lift. With Denoise 20, K is 10 and a black byte becomes 10 / 265 = 0.038.
struct TCombine
{
    float Lo;
    float Hi;
    float Span;
    float K;
    float S;
    int32_t Model;
    bool Fast;
};

// The three planes' values of one pixel of luminance W and picture pixel P.
void CombinePixel(const TCombine& c, float w, uint32_t p, float& r, float& g, float& b)
{
    r = (static_cast<float>((p >> 16) & 255) + c.K) * c.S;
    g = (static_cast<float>((p >> 8) & 255) + c.K) * c.S;
    b = (static_cast<float>(p & 255) + c.K) * c.S;
    // The caller has already set aside values at or beyond Lo and Hi, so y lies between 0 and 1
    // and the span is positive.
    float y = (w - c.Lo) / c.Span;
    switch (c.Model) {
    case kLrgbLab: {
        float a, bb;
        RgbToLabAB(r, g, b, c.Fast, a, bb);
        LabToRgb(y, a, bb, c.Fast, r, g, b);
        break;
    }
    case kLrgbRgb: {
        const float luma = 0.2126f * r + 0.7152f * g + 0.0722f * b;
        // A black picture pixel (no denoise lift) has no colour to keep.
        if (luma > 0.0f) {
            // One common factor keeps the ratios between the channels and brings their weighted
            // sum to y.
            const float f = y / luma;
            r *= f;
            g *= f;
            b *= f;
        } else {
            r = g = b = y;
        }
        SpreadOverflow(r, g, b);
        break;
    }
    default: {
        // The chroma is taken from square roots, a simple gamma curve, and the squares further
        // down undo it. The weights of cr and of cb each add up to 0, so a grey picture pixel has
        // no chroma and the result is y in all three channels.
        r = std::sqrt(r);
        g = std::sqrt(g);
        b = std::sqrt(b);
        y = std::sqrt(y);
        const float cr = 0.5f * r - 0.454153f * g - 0.045847f * b;
        const float cb = -0.114572f * r - 0.385428f * g + 0.5f * b;
        const float rr = y + 1.5748f * cr, bb = y + 1.8556f * cb, gg = y - 0.187324f * cb - 0.468124f * cr;
        r = rr * rr;
        g = gg * gg;
        b = bb * bb;
        SpreadOverflow(r, g, b);
        break;
    }
    }
    r = r * c.Span + c.Lo;
    g = g * c.Span + c.Lo;
    b = b * c.Span + c.Lo;
}

} // namespace

float FastCubeRoot(float t)
{
    // Written as a negation so that NaN also takes the linear branch and never reaches the bit
    // arithmetic.
    if (!(t > static_cast<float>(kLabKnee))) return 7.787f * t + 0.137931f;
    // Multiplying by 1366 / 4096 divides the bit pattern by roughly 3, and the added constant
    // restores about two thirds of the exponent bias. For t = 1 the guess is about 0.994.
    const uint32_t guess = (std::bit_cast<uint32_t>(t) >> 12) * 1366u + 709965728u;
    float c = std::bit_cast<float>(guess);
    // The first Newton step makes do with the processor's approximate reciprocal, which saves a
    // division; the two steps after it divide exactly and remove its error.
    const float reciprocal = _mm_cvtss_f32(_mm_rcp_ss(_mm_set_ss(c * c)));
    c = (2.0f * c + t * reciprocal) / 3.0f;
    c = (2.0f * c + t / (c * c)) / 3.0f;
    c = (2.0f * c + t / (c * c)) / 3.0f;
    return c;
}

void RgbToLabAB(float r, float g, float b, bool fast, float& a, float& bOut)
{
    // Each row of weights adds up to 1, so a grey pixel has x = y = z and both chroma terms are 0.
    const float x = 0.453f * r + 0.36f * g + 0.187f * b;
    const float y = 0.222f * r + 0.707f * g + 0.071f * b;
    const float z = 0.018f * r + 0.119f * g + 0.863f * b;
    const float fy = LabF(y, fast);
    a = LabF(x, fast) - fy;
    bOut = fy - LabF(z, fast);
}

void LabToRgb(float y, float a, float b, bool fast, float& r, float& g, float& bOut)
{
    // Y goes into the matrix as it came; its f value serves only to recover X and Z from the
    // chroma terms.
    const float fy = LabF(y, fast);
    const float x = LabFInverse(a + fy);
    const float z = LabFInverse(fy - b);
    r = std::clamp(2.91212f * x - 1.39595f * y - 0.51617f * z, 0.0f, 1.0f);
    g = std::clamp(-0.92107f * x + 1.87581f * y + 0.0452578f * z, 0.0f, 1.0f);
    bOut = std::clamp(0.0662678f * x - 0.229541f * y + 1.16327f * z, 0.0f, 1.0f);
}

void LumCombine(TAImage& dest, const TAImage& luminance, const TImg32& picture, const TAlignMatrix& matrix,
                float lo, float hi, int32_t model, float denoise)
{
    if (!dest.SameSize(luminance, false)) return;
    if (!dest.IsColor()) {
        if (!luminance.IsColor()) luminance.CopyPixelsTo(dest);
        return;
    }
    TCombine c{};
    c.Lo = lo;
    c.Hi = hi;
    c.Span = hi - lo;
    c.K = denoise / 2.0f;
    c.S = 1.0f / (c.K + 255.0f);
    c.Model = model;
    // Decided once for the whole image, so all rows use the same cube root. FastCubeRoot uses an
    // SSE instruction, hence the processor test.
    c.Fast = dest.IsLargeForThreads() && platform::UseSSE();
    const bool identity = matrix.IsIdentity();
    const bool sse = platform::UseSSE();
    const TBWImage& lum = *luminance.Main;
    const int32_t w = dest.Width(), h = dest.Height();
    TSyncCounter counter(ThreadCount());
    TSyncCounter::ParCall(counter, [&] {
        // Each index is one row and a worker writes only the rows it drew, so the planes need no
        // lock.
        for (int32_t y = counter.NextIndex(); y < h; y = counter.NextIndex()) {
            const float* in = lum.PixelPtr(0, y);
            float* outR = dest.Red->PixelPtr(0, y);
            float* outG = dest.Main->PixelPtr(0, y);
            float* outB = dest.Blue->PixelPtr(0, y);
            for (int32_t x = 0; x < w; ++x) {
                // Read before anything is written, since the input row and the green output row
                // are the same memory when Luminance is Dest.
                const float v = in[x];
                // If Hi is not above Lo, every number ends up here, which also keeps CombinePixel
                // from dividing by a zero span.
                if (v <= lo || v >= hi) {
                    outR[x] = outG[x] = outB[x] = v;
                    continue;
                }
                uint32_t p;
                if (identity) {
                    p = picture.GetPixel(x, y);
                } else {
                    double px, py;
                    matrix.Apply(x, y, px, py);
                    p = picture.SampleBilinear(static_cast<float>(px), static_cast<float>(py), false, sse);
                }
                CombinePixel(c, v, p, outR[x], outG[x], outB[x]);
            }
        }
    });
}

void LumCombinePreview(vcl::TBitmap& bitmap, const TImg32& picture, const TAlignMatrix& matrix, bool smooth)
{
    const int32_t w = picture.Width, h = picture.Height;
    bitmap = vcl::TBitmap(w, h, vcl::TPixelFormat::pf32bit);
    // Invert works in place, so the caller's matrix is copied first.
    TAlignMatrix inverse = matrix;
    inverse.Invert();
    const bool identity = matrix.IsIdentity();
    const bool bilinear = smooth && w > kSmoothSide && h > kSmoothSide;
    const bool sse = platform::UseSSE();
    for (int32_t i = 0; i < h; ++i) {
        uint32_t* row = bitmap.Pixels32FromBottom(i);
        for (int32_t x = 0; x < w; ++x) {
            if (identity) {
                row[x] = picture.GetPixel(x, i);
                continue;
            }
            double px, py;
            inverse.Apply(x, i, px, py);
            row[x] = bilinear
                         ? picture.SampleBilinear(static_cast<float>(px), static_cast<float>(py), false, sse)
                         : picture.GetPixel(RoundClamped(px), RoundClamped(py));
        }
    }
}

} // namespace ov
