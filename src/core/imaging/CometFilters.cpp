/*
 * Brings out faint structure around a centre point, either by subtracting two rotated and radially
 * shifted samples from each pixel or by removing a radial brightness model. The image-level
 * functions pick the centre or the model and pass matching planes to the plane-level ones. These
 * measure the source background first, then compute the destination rows in parallel from the
 * unchanged source pixels, which is why source and destination must be different planes. The ring
 * profile is finished before the rows start, so the threads only read it.
 */
#include "imaging/CometFilters.h"

#include "base/ArrayMedians.h"
#include "base/NumericHelpers.h"
#include "base/SliderScales.h"
#include "base/image/PlaneSampling.h"
#include "base/image/TAImage.h"
#include "imaging/BilinearRuns.h"
#include "imaging/OperationFrame.h"
#include "imaging/RowBands.h"
#include "imaging/SourcePlaneRules.h"
#include "vcl/Rounding.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace ov {

namespace {

constexpr double kLarSekDegToRad = 0.017453292519943295;
constexpr double kCometMinExponent = 0.25;
constexpr double kCometMaxExponent = 4.0;
// Exponents this close to 1 take the plain ratio.
constexpr double kCometPlainExponent = 0.001;
// Keeps the squared distance above 0 at the centre, so the logarithm in the power law stays
// finite.
constexpr double kCometMinDistance2 = 1e-18;
constexpr double kCometMaxProfileRadius = 5000.0;
constexpr int32_t kCometRingSamples = 500;
constexpr float kCometMinSample = 0.001f;
// Levels are limited to this range before division, so their reciprocals stay finite and nonzero
// in float.
constexpr float kCometMinLevel = 0.001f;
constexpr float kCometMaxLevel = 1e25f;

// The two sample rows of one Larson-Sekanina destination row.
struct TLarSekRow
{
    // Sample coordinates and values for a whole row, kept in separate arrays so that the vector
    // path can take them as runs.
    std::vector<float> X1, Y1, X2, Y2, V1, V2;
    explicit TLarSekRow(int32_t n)
        : X1(static_cast<size_t>(n)), Y1(X1.size()), X2(X1.size()), Y2(X1.size()), V1(X1.size()),
          V2(X1.size())
    {
    }
};

void LarSekRow(TBWImage& dest, const TBWImage& source, double cx, double cy, double dr, double c, double s,
               float border, bool fourLane, TLarSekRow& row, int32_t y)
{
    const int32_t w = dest.Width;
    const double dy = y - cy;
    for (int32_t x = 0; x < w; ++x) {
        const double dx = x - cx;
        // Stretches the offset so that its length grows by dr: at distance 10 with dr = 2 the
        // factor is 1.2 and the radius 12. Distances below 1 count as 1, which avoids dividing by
        // 0 at the centre.
        const double f = dr / std::max(std::sqrt(dx * dx + dy * dy), 1.0) + 1.0;
        const double u = dx * f;
        const double v = dy * f;
        // The two samples are the same stretched offset turned by equal and opposite angles. With
        // u = 12, v = 0 and 90 degrees they lie at (cx, cy - 12) and (cx, cy + 12).
        row.X1[x] = static_cast<float>(cx + u * c + v * s);
        row.Y1[x] = static_cast<float>(cy - u * s + v * c);
        row.X2[x] = static_cast<float>(cx + u * c - v * s);
        row.Y2[x] = static_cast<float>(cy + u * s + v * c);
    }
    if (fourLane) {
        BilinearRun(source, row.X1.data(), row.Y1.data(), row.V1.data(), w);
        BilinearRun(source, row.X2.data(), row.Y2.data(), row.V2.data(), w);
    } else {
        for (int32_t x = 0; x < w; ++x) {
            row.V1[x] = BilinearAt(source, row.X1[x], row.Y1[x]);
            row.V2[x] = BilinearAt(source, row.X2[x], row.Y2[x]);
        }
    }
    const float* p = source.PixelPtr(0, y);
    float* out = dest.PixelPtr(0, y);
    for (int32_t x = 0; x < w; ++x) {
        // A sample not fully inside read the marker NaN.
        const float a = row.V1[x];
        const float b = row.V2[x];
        // On a flat or evenly sloping stretch the two samples cancel the doubled pixel, leaving
        // only local differences.
        out[x] = std::isnan(a) || std::isnan(b) ? border : 2.0f * p[x] - a - b;
    }
}

// The clipped box about (CX, CY) of half-side R: Left, Top, Right, Bottom.
struct TCometBox
{
    int32_t Left, Top, Right, Bottom;
};

TCometBox CometBox(const TBWImage& plane, double cx, double cy, double r)
{
    // The extra pixel on each side covers the rounding. The box only limits the scan; the distance
    // test in the row loop decides which pixels change.
    TCometBox b{RoundClamped(cx - r) - 1, RoundClamped(cy - r) - 1, RoundClamped(cx + r) + 1,
                RoundClamped(cy + r) + 1};
    plane.ClampToMargin(b.Left, b.Top, 0, 0);
    plane.ClampToMargin(b.Right, b.Bottom, 0, 0);
    return b;
}

// Dest from Source row by row: copied, then Pixel(d2, value) for the box
// pixels within R of the centre (d2 their squared distance) gives the new
// value. Each row is computed alone, so the rows go over all threads.
template <class PixelFn>
void CometRows(TBWImage& dest, const TBWImage& source, double cx, double cy, double r, double minDy2,
               PixelFn&& pixel)
{
    const TCometBox box = CometBox(source, cx, cy, r);
    const double r2 = r * r;
    ForEachRowInBands(source.Height, kGeometryBandRows, [&](int32_t y) {
        // The copy must come first: it fills the pixels outside the circle, and the loop below
        // reads its input value from the copied row.
        source.CopyRowTo(dest, y);
        if (y < box.Top || y > box.Bottom) return;
        const double dy2 = std::max(minDy2, (cy - y) * (cy - y));
        float* out = dest.PixelPtr(0, y);
        for (int32_t x = box.Left; x <= box.Right; ++x) {
            const double d2 = dy2 + (cx - x) * (cx - x);
            // pixel runs on several threads at once, so it must not change shared state.
            if (d2 <= r2) out[x] = static_cast<float>(pixel(d2, out[x]));
        }
    });
}

// The level of one ring of the profile from its kept samples; Previous when
// none was kept.
float RingLevel(const TBWImage& source, double cx, double cy, int32_t i, bool median,
                std::vector<float>& samples, float previous)
{
    // About one sample per pixel of circumference until the limit: ring 1 takes 6, ring 10 takes
    // 63, and rings from 80 on take 500.
    const int32_t m = std::min(kCometRingSamples, RoundClamped(2.0 * std::numbers::pi * i));
    samples.clear();
    for (int32_t k = 0; k < m; ++k) {
        const double a = k * 2.0 * std::numbers::pi / m;
        const float v = source.GetBilinear(static_cast<float>(cx + i * std::cos(a)),
                                           static_cast<float>(cy + i * std::sin(a)));
        // Drops the zeros read outside the plane, which would otherwise pull down the level of a
        // ring crossing the border. A NaN fails the comparison as well.
        if (v >= kCometMinSample) samples.push_back(v);
    }
    if (samples.empty()) return previous;
    double spread;
    const int32_t n = static_cast<int32_t>(samples.size());
    return static_cast<float>(median ? MedianAndSpread(samples.data(), n, spread)
                                     : RobustMeanTercile(samples.data(), n, spread));
}

float ProfileEntry(float level, bool subtract)
{
    // Division stores the reciprocal, so that each pixel needs only a multiplication.
    return subtract ? level : 1.0f / ClampSingle(level, kCometMinLevel, kCometMaxLevel);
}

// Each plane of Dest from the same plane of Source, main first.
template <class PlaneFn> void ForCometPlanes(TAImage& dest, TAImage& source, PlaneFn&& plane)
{
    // The colour state must match too, because the red and blue planes of both images are used on
    // the strength of the source's state alone.
    if (&dest == &source || !dest.SameSize(source, true)) return;
    plane(*dest.Main, *source.Main);
    if (!source.IsColor()) return;
    plane(*dest.Red, *source.Red);
    plane(*dest.Blue, *source.Blue);
}

} // namespace

void LarSekFilterBW(TBWImage& dest, TBWImage& source, double cx, double cy, double dr, double theta,
                    bool blackBorder, bool fourLane)
{
    if (&dest == &source || !dest.SameSize(source) || !dest.IsAllocated()) return;
    // Measured before the reading rules of the source are changed below.
    const float border = blackBorder ? -2.0f * source.EstimateBackground() : 0.0f;
    const double c = std::cos(theta * kLarSekDegToRad);
    const double s = std::sin(theta * kLarSekDegToRad);
    {
        // Samples not fully inside read NaN, whatever the plane's rules.
        const TOutValueScope out(source, std::numeric_limits<float>::quiet_NaN());
        const TEdgeRuleScope edge(source, false);
        const int32_t w = dest.Width;
        // Each worker gets its own sample arrays from the factory and reuses them from row to row.
        ForEachRowInBands(
            dest.Height, kGeometryBandRows, [w] { return TLarSekRow(w); },
            [&](TLarSekRow& row, int32_t y) {
                LarSekRow(dest, source, cx, cy, dr, c, s, border, fourLane, row, y);
            });
    }
    dest.AddConstant(-dest.EstimateBackground());
}

void LarSekFilter(TAImage& dest, TAImage& source, double cx, double cy, double dr, double theta,
                  bool blackBorder)
{
    // The centre is found once on the whole source, so all planes turn about the same point. With
    // just one negative coordinate the centre is used as given.
    if (cx < 0.0 && cy < 0.0) {
        int32_t x = 0, y = 0;
        source.FindMaxPixel(x, y);
        cx = x;
        cy = y;
    }
    const bool fourLane = UseFourLanes(dest);
    ForCometPlanes(dest, source, [&](TBWImage& to, TBWImage& from) {
        LarSekFilterBW(to, from, cx, cy, dr, theta, blackBorder, fourLane);
    });
}

void CometPowerFilterBW(TBWImage& dest, TBWImage& source, double cx, double cy, double r, double e, bool fade)
{
    if (&dest == &source || !dest.SameSize(source)) return;
    if (r < 1.0) {
        source.CopyDataTo(dest);
        return;
    }
    e = ClampReal(e, kCometMinExponent, kCometMaxExponent);
    const bool power = std::fabs(e - 1.0) > kCometPlainExponent;
    const double b = source.EstimateBackground();
    // Doubling the radius must come before the rows run, as it sets both the circle and the scale
    // of q.
    if (fade) r *= 2.0;
    CometRows(dest, source, cx, cy, r, kCometMinDistance2, [&](double d2, float v) {
        double q = std::sqrt(d2) / r;
        // Equals 1 - (1 - q)^2, which reaches 1 with zero slope at the edge. With r = 100 doubled
        // to 200, a pixel at distance 100 has q = 0.5 and gets 0.75.
        if (fade) q = 2.0 * q - q * q;
        // Only the part above the background is scaled: v = 900, b = 100, q = 0.5 and e = 2 give
        // 800 * 0.25 + 100 = 300. At the edge q is 1, so the result meets the copied surroundings
        // without a step.
        return (v - b) * (power ? std::exp(e * std::log(q)) : q) + b;
    });
}

void CometProfileFilterBW(TBWImage& dest, TBWImage& source, double cx, double cy, double r, bool fade,
                          bool median, bool subtract)
{
    if (&dest == &source || !dest.SameSize(source)) return;
    if (r < 1.0) {
        source.CopyDataTo(dest);
        return;
    }
    const double rr = std::min(r, kCometMaxProfileRadius);
    const int32_t n = RoundClamped(rr);
    const float b = ClampSingle(source.EstimateBackground(), kCometMinLevel, kCometMaxLevel);
    // Entries 0 to n hold the rings; the extra ones let the interpolation read past the last ring.
    std::vector<float> profile(static_cast<size_t>(n) + 3);
    float level = source.GetBilinear(static_cast<float>(cx), static_cast<float>(cy));
    profile[0] = ProfileEntry(level, subtract);
    {
        const TOutValueScope out(source, 0.0f);
        std::vector<float> samples;
        samples.reserve(kCometRingSamples);
        for (int32_t i = 1; i <= n; ++i) {
            // Rings must be taken from the centre outwards, because an empty ring inherits the
            // level passed in from the one before.
            level = RingLevel(source, cx, cy, i, median, samples, level);
            profile[i] = ProfileEntry(level, subtract);
        }
    }
    if (fade) {
        for (int32_t i = n / 2; i <= n; ++i) {
            const float t = static_cast<float>(SmoothStep(MapRangeClamped(n / 2, n, i, 0.0, 1.0)));
            // The blend is made on levels, so a reciprocal is turned back first: level 400,
            // background 100 and t = 0.5 store 1 / 250. At t = 1 the entry stands for the
            // background itself, which leaves the pixel unchanged in both modes.
            profile[i] = subtract ? profile[i] * (1.0f - t) + b * t
                                  : 1.0f / ((1.0f / profile[i]) * (1.0f - t) + b * t);
        }
    }
    profile[n + 1] = profile[n];
    profile[n + 2] = profile[n];
    CometRows(dest, source, cx, cy, rr, 0.0, [&](double d2, float v) {
        const double d = std::sqrt(d2);
        // Picks the ring just inside the pixel: distance 3.25 gives j = 3 and w = 0.25. At a whole
        // distance, rounding the half either way ends at the same profile entry.
        const int32_t j = RoundClamped(d - 0.5);
        const double w = d - j;
        const double p = profile[j] * (1.0 - w) + profile[j + 1] * w;
        // With v = 600, b = 100 and a level of 300, subtraction gives 400 and division gives 200.
        return subtract ? v + b - p : v * b * p;
    });
}

void CometFilter(TAImage& dest, TAImage& source, double cx, double cy, double r, double e, int32_t type,
                 bool fade)
{
    if (type < 0 || type > 5) return;
    if (type == 0) e = 1.0;
    ForCometPlanes(dest, source, [&](TBWImage& to, TBWImage& from) {
        // Types 3 and 5 use the median, 2 and 4 the robust mean; e has no effect on any of these
        // four.
        if (type <= 1)
            CometPowerFilterBW(to, from, cx, cy, r, e, fade);
        else
            CometProfileFilterBW(to, from, cx, cy, r, fade, type == 3 || type == 5, type >= 4);
    });
}

} // namespace ov
