/*
 * In-place arithmetic on float planes, with one value per pixel or with the matching pixel of a
 * second plane. Most operations pass a lambda to MapPixels or MapPairs, which cut the plane into
 * runs through ForEachRun. The runs may execute on several threads, so a lambda may depend only on
 * its own element and must not change shared state. Two-plane operations leave the target
 * unchanged when the sizes differ, except the plain sum, which then covers the common rectangle
 * from pixel (0, 0).
 */
#include "base/FloatMoves.h"
#include "base/NumericHelpers.h"
#include "base/image/PlaneRuns.h"
#include "base/image/RowKernels.h"
#include "base/image/TBWImage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ov {

namespace {

constexpr double kWrap16 = 65536.0;
// MultiplyImage keeps its products inside this magnitude.
constexpr float kProductLimit = 1e25f;
// Flat pixels at or below this (as float) leave the pixel unchanged.
constexpr float kFlatThreshold = 1e-6f;

// Every pixel P = F(P), over the parallel-for for a large plane.
template <typename F> void MapPixels(TBWImage& plane, F f)
{
    float* p = plane.Data;
    // A plane not large enough for threads goes to MapRun as one run; otherwise 200000 pixels, for
    // instance, make four runs, the last one shorter.
    ForEachRun(plane.Count, plane.IsLargeForThreads(),
               [p, &f](int64_t first, int64_t n) { MapRun(p + first, n, f); });
}

// Every pixel P = F(P, Q) with Q the same element of Q's plane (which may be
// this plane).
template <typename F> void MapPairs(TBWImage& plane, const TBWImage& q, F f)
{
    float* p = plane.Data;
    const float* s = q.Data;
    ForEachRun(plane.Count, plane.IsLargeForThreads(),
               [p, s, &f](int64_t first, int64_t n) { MapRunPairs(p + first, s + first, n, f); });
}

} // namespace

void TBWImage::Fill(float v)
{
    FillFloats(Data, v, Count);
}

void TBWImage::AddConstant(double v)
{
    if (v == 0.0) return;
    MapPixels(*this, [v](float p) { return static_cast<float>(p + v); });
}

// Adds V modulo 65536, giving results from 0 up to but not including 65536: 65000 + 1000 becomes
// 464, and 100 - 200 becomes 65436. A zero V returns early, so pixels already outside that range
// are not wrapped.
void TBWImage::AddConstantWrap16(double v)
{
    if (v == 0.0) return;
    MapPixels(*this, [v](float p) {
        const double t = (p + v) / kWrap16;
        double r = (t - std::trunc(t)) * kWrap16;
        // The truncated quotient keeps the sign of the sum, so a negative remainder is moved up by
        // one modulus.
        if (r < 0.0) r += kWrap16;
        // A remainder a hair below 65536 would round up to the modulus itself.
        const float f = static_cast<float>(r);
        // A NaN fails this comparison too and becomes 0.
        return f < static_cast<float>(kWrap16) ? f : 0.0f;
    });
}

void TBWImage::MultiplyConstant(double k)
{
    if (k == 1.0) return;
    MapPixels(*this, [k](float p) { return static_cast<float>(p * k); });
}

// P * A + B, computed in double and rounded to float once; with A = 1 and B = 0 AddConstant
// returns without touching a pixel.
void TBWImage::MultiplyAdd(double a, double b)
{
    if (a == 1.0) {
        AddConstant(b);
        return;
    }
    MapPixels(*this, [a, b](float p) { return static_cast<float>(p * a + b); });
}

// (P - A) * B + C: with A = 100, B = 2, C = 10 a pixel of 150 becomes 110. The special cases
// reduce to a single operation, which may itself turn out to be nothing to do.
void TBWImage::ScaleOffset(double a, double b, double c)
{
    if (b == 1.0) {
        AddConstant(c - a);
        return;
    }
    if (a == 0.0 && c == 0.0) {
        MultiplyConstant(b);
        return;
    }
    MapPixels(*this, [a, b, c](float p) { return static_cast<float>((p - a) * b + c); });
}

// K times the natural logarithm; pixels below 1 give 0, which joins up with log(1) = 0 and keeps
// zero and negative values away from the logarithm.
void TBWImage::LogScale(double k)
{
    MapPixels(*this, [k](float p) { return p < 1.0f ? 0.0f : static_cast<float>(k * std::log(p)); });
}

void TBWImage::ClampValues(float lo, float hi)
{
    MapPixels(*this, [lo, hi](float p) { return ClampSingle(p, lo, hi); });
}

// The comparison is strict: pixels equal to T stay, and so do NaN pixels.
void TBWImage::ReplaceBelow(float t, float v)
{
    MapPixels(*this, [t, v](float p) { return p < t ? v : p; });
}

void TBWImage::ReplaceAbove(float t, float v)
{
    MapPixels(*this, [t, v](float p) { return p > t ? v : p; });
}

// Mirrors the values about the maximum: with a maximum of 1000, 200 becomes 800 and the brightest
// pixel 0. The maximum must be read before the map starts overwriting pixels.
void TBWImage::InvertFromMax()
{
    const float m = MaxValue();
    // Written so that a NaN maximum (a NaN pixel outranks every number in the
    // bit comparison) also leaves the plane alone.
    if (!(m > 0.0f)) return;
    MapPixels(*this, [m](float p) { return m - p; });
}

void TBWImage::ClearSignBits()
{
    MapPixels(*this, [](float p) { return std::fabs(p); });
}

void TBWImage::AddImage(const TBWImage& q)
{
    if (!SameSize(q)) {
        AddOverlap(q);
        return;
    }
    MapPairs(*this, q, [](float p, float v) { return p + v; });
}

// Goes row by row because planes of different widths hold the same (x, y) at different offsets in
// their data.
void TBWImage::AddOverlap(const TBWImage& q)
{
    const int32_t rows = std::min(Height, q.Height);
    const int32_t columns = std::min(Width, q.Width);
    for (int32_t y = 0; y < rows; ++y)
        MapRunPairs(PixelPtr(0, y), q.PixelPtr(0, y), columns, [](float p, float v) { return p + v; });
}

void TBWImage::SubtractImage(const TBWImage& q)
{
    if (!SameSize(q)) return;
    MapPairs(*this, q, [](float p, float v) { return p - v; });
}

void TBWImage::AddTwoImages(const TBWImage& q, const TBWImage& r)
{
    if (!SameSize(q) || !SameSize(r)) return;
    float* p = Data;
    const float* qd = q.Data;
    const float* rd = r.Data;
    ForEachRun(Count, IsLargeForThreads(), [p, qd, rd](int64_t first, int64_t n) {
        for (int64_t i = first; i < first + n; ++i)
            p[i] = p[i] + qd[i] + rd[i];
    });
}

void TBWImage::SubtractClipZero(const TBWImage& q)
{
    if (!SameSize(q)) return;
    MapPairs(*this, q, [](float p, float v) {
        const float d = p - v;
        return d < 0.0f ? 0.0f : d;
    });
}

// P * Q / Norm, where a Norm of 0 asks for Q's mean: 200 * 3 with a Norm of 2 gives 300. If the
// mean is 0 as well the plane stays as it is, since there is nothing to divide by.
void TBWImage::MultiplyImage(TBWImage& q, double norm)
{
    if (!SameSize(q)) return;
    if (norm == 0.0) norm = q.Mean();
    if (norm == 0.0) return;
    MapPairs(*this, q, [norm](float p, float v) {
        // Limiting after the conversion gives the same floats: the rounding
        // keeps the order, and the limits are floats themselves.
        const float r = static_cast<float>(static_cast<double>(p) * v / norm);
        return SelectBits(r > kProductLimit, kProductLimit,
                          SelectBits(r < -kProductLimit, -kProductLimit, r));
    });
}

void TBWImage::DivideImage(TBWImage& flat, double norm)
{
    if (!SameSize(flat)) return;
    if (norm == 0.0) norm = flat.Mean();
    MapPairs(*this, flat, [norm](float p, float f) {
        // Dividing always, by 1 where the flat is too small, keeps the loop
        // free of branches.
        const bool divide = f > kFlatThreshold;
        const float q = static_cast<float>(p * norm / SelectBits(divide, f, 1.0f));
        return SelectBits(divide, q, p);
    });
}

// When either value is NaN the comparison fails and this plane's pixel is kept; MaxImage behaves
// the same way.
void TBWImage::MinImage(const TBWImage& q)
{
    if (!SameSize(q)) return;
    MapPairs(*this, q, [](float p, float v) { return v < p ? v : p; });
}

void TBWImage::MaxImage(const TBWImage& q)
{
    if (!SameSize(q)) return;
    MapPairs(*this, q, [](float p, float v) { return v > p ? v : p; });
}

void TBWImage::AbsDifference(const TBWImage& q)
{
    if (!SameSize(q)) return;
    MapPairs(*this, q, [](float p, float v) { return std::fabs(p - v); });
}

void TBWImage::MixImage(const TBWImage& q, double a, double b)
{
    if (a == 1.0 && b == 0.0) return;
    // Handed over before the size check, so an even sum also accepts a plane of another size.
    if (a == 1.0 && b == 1.0) {
        AddImage(q);
        return;
    }
    if (!SameSize(q)) return;
    MapPairs(*this, q, [a, b](float p, float v) { return static_cast<float>(p * a + v * b); });
}

// Overwrites this plane from Q; the old pixels are ignored. Unlike in ScaleOffset, A is the factor
// and B the value subtracted: A = 2, B = 100, C = 10 turns 150 into 110.
void TBWImage::ScaleOffsetFrom(const TBWImage& q, double a, double b, double c)
{
    if (!SameSize(q)) return;
    MapPairs(*this, q, [a, b, c](float, float v) { return static_cast<float>((v - b) * a + c); });
}

void TBWImage::StretchRangeFrom(TBWImage& q, double min, double max)
{
    if (!SameSize(q) || Data == nullptr) return;
    // The guard is filled on the plane that is read here, which is why Q is not const;
    // UnstretchRangeFrom fills the guard of the plane it writes.
    q.FillGuardWithLast();
    RowStretchRange(Data, q.Data, Count, min, max);
}

void TBWImage::UnstretchRangeFrom(const TBWImage& q, double a, double b)
{
    if (!SameSize(q) || Data == nullptr) return;
    FillGuardWithLast();
    RowUnstretchRange(Data, q.Data, Count, a, b);
}

} // namespace ov
