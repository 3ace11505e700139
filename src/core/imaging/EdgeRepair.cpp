/*
 * Levels a brightness step by measuring a profile of parallel lines and shifting each line towards
 * a common level. Both plane functions follow the same course: seed a TEdgeProfile with the first
 * corner's pixel, add the lines in order, call Finish, then write the corrected pixels. They
 * differ in geometry, one walking rows or columns of a rectangle, the other a band along a slanted
 * segment through a transform and its inverse. Since the profile is complete before the first
 * write and each correction reads only the pixel it replaces, the destination may be the source.
 */
#include "imaging/EdgeRepair.h"

#include "base/ArrayMedians.h"
#include "base/ArrayScans.h"
#include "base/NumericHelpers.h"
#include "base/geometry/TAlignMatrix.h"
#include "base/image/ForEachPlane.h"
#include "base/image/TAImage.h"
#include "base/image/TBWImage.h"
#include "vcl/Rounding.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace ov {

namespace {

constexpr int32_t kEdgeMaxLines = 5000;
// Bounds the sample buffer and the work per line; it limits what is measured, not which pixels are
// corrected.
constexpr int32_t kEdgeMaxSamples = 5000;
constexpr int32_t kEdgeMinLines = 5;
constexpr double kEdgeMinLength = 3.0;

// The line profile of a region and the correction it gives each line.
class TEdgeProfile
{
public:
    // The floor starts at the source pixel of the region's first corner.
    explicit TEdgeProfile(float firstPixel) : floor_(firstPixel) {}

    // The next line from its N samples (reordered on the way).
    void AddLine(float* samples, int32_t n)
    {
        // The floor takes in every sample, including those the robust mean may discount.
        for (int32_t i = 0; i < n; ++i)
            floor_ = std::min(floor_, samples[i]);
        // Required by the call; the value is not used here.
        double spread = 0.0;
        levels_.push_back(static_cast<float>(RobustMeanTercile(samples, n, spread)));
    }

    // Fixes the jump and the common level once every line is in.
    void Finish()
    {
        // The order matters: the jump and the common level come from the raw profile, which the
        // last loop then overwrites with offsets. A second call would treat those offsets as a
        // profile.
        const int32_t m = static_cast<int32_t>(levels_.size());
        const int32_t c = IndexOfMaxJump(levels_.data(), m);
        const float common = MeanExcluding2(levels_.data(), m, c, c + 1);
        weights_.resize(levels_.size());
        for (int32_t k = 0; k < m; ++k)
            weights_[k] = static_cast<float>(RampWeight(k, c, m));
        for (float& level : levels_)
            level = common - level;
    }

    int32_t Lines() const { return static_cast<int32_t>(levels_.size()); }

    // Source value V of line K moved towards the common level by the line's
    // weight, not below the floor.
    float Corrected(int32_t k, float v) const
    {
        // Valid only after Finish, with K below Lines(). With common level 100 and a line at 110
        // the offset is -10; at weight 0.5 a pixel of 112 becomes 56 + 51 = 107. The floor applies
        // at weight 0 too, so a pixel below all samples is raised to it.
        const float a = weights_[k];
        const float r = v * (1.0f - a) + (v + levels_[k]) * a;
        return r < floor_ ? floor_ : r;
    }

private:
    // 0 at the first line, 1 at the jump (lines C and C + 1), back to 0 at
    // the last line.
    static double RampWeight(int32_t k, int32_t c, int32_t m)
    {
        // C = 0 never gets here, so there is no division by zero; the first line then lies at the
        // jump and has weight 1.
        if (k < c) return static_cast<double>(k) / c;
        if (k <= c + 1) return 1.0;
        return 1.0 - ClampReal((k - (c + 0.9999)) / ((m - 1) - (c + 0.9999)), 0.0, 1.0);
    }

    // Smallest value seen so far, fixed once the last line has been added.
    float floor_;
    // Profile values; after Finish the offsets L - profile.
    std::vector<float> levels_;
    // Share of the offset each line receives; empty until Finish fills it.
    std::vector<float> weights_;
};

void RemoveEdgePlane(TBWImage& dest, const TBWImage& source, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                     bool vertical)
{
    // Ordering comes first, so that first <= last and along0 <= along1 hold for the counts below.
    OrderInt(x1, x2);
    OrderInt(y1, y2);
    source.ClampToMargin(x1, y1, 0, 0);
    source.ClampToMargin(x2, y2, 0, 0);
    const int32_t first = vertical ? x1 : y1;
    const int32_t last = vertical ? x2 : y2;
    const int32_t along0 = vertical ? y1 : x1;
    const int32_t along1 = vertical ? y2 : x2;
    if (last - first + 1 < kEdgeMinLines) return;
    const int32_t lines = std::min(last - first + 1, kEdgeMaxLines);
    const int32_t n = std::min(along1 - along0 + 1, kEdgeMaxSamples);
    const auto at = [vertical](int32_t line, int32_t along, int32_t& x, int32_t& y) {
        x = vertical ? line : along;
        y = vertical ? along : line;
    };

    TEdgeProfile profile(source.GetPixelMirrored(x1, y1));
    std::vector<float> samples(static_cast<size_t>(n));
    int32_t x = 0;
    int32_t y = 0;
    for (int32_t k = 0; k < lines; ++k) {
        for (int32_t j = 0; j < n; ++j) {
            at(first + k, along0 + j, x, y);
            samples[j] = source.GetPixelMirrored(x, y);
        }
        profile.AddLine(samples.data(), n);
    }
    profile.Finish();

    // Runs to along1 rather than over N samples, so pixels past the sampling cap get their line's
    // correction as well.
    for (int32_t k = 0; k < lines; ++k) {
        for (int32_t j = along0; j <= along1; ++j) {
            at(first + k, j, x, y);
            dest.SetPixel(x, y, profile.Corrected(k, source.GetPixelFast(x, y)));
        }
    }
}

void RemoveEdgeLinesPlane(TBWImage& dest, const TBWImage& source, int32_t x1, int32_t y1, int32_t x2,
                          int32_t y2, int64_t band)
{
    const double h = HypotFloat(x2 - static_cast<double>(x1), y2 - static_cast<double>(y1));
    if (h < kEdgeMinLength) return;
    const double phi = std::atan2(y2 - static_cast<double>(y1), x2 - static_cast<double>(x1));
    // (u along the segment, s across it) -> image.
    TAlignMatrix toImage;
    toImage.SetSimilarity(x1, y1, std::cos(-phi), std::sin(-phi));
    // BAND is odd, so the segment itself is line HALF, at s = 0. When the cap bites, lines are
    // lost on the positive side only: a band of 6001 keeps s = -3000 .. 1999.
    const int64_t half = band / 2;
    const int32_t lines = static_cast<int32_t>(std::min<int64_t>(band, kEdgeMaxLines));
    // About one sample per pixel of length, both ends included: h = 10.4 gives 11 samples 1.04
    // apart.
    const int32_t n = ClampInt(RoundClamped(h) + 1, 2, kEdgeMaxSamples);

    TEdgeProfile profile(source.GetPixelClamped(x1, y1));
    std::vector<float> samples(static_cast<size_t>(n));
    double x = 0.0;
    double y = 0.0;
    for (int32_t i = 0; i < lines; ++i) {
        const double s = static_cast<double>(i - half);
        for (int32_t j = 0; j < n; ++j) {
            toImage.Apply(h * j / (n - 1), s, x, y);
            samples[j] = source.GetBilinearClamped(static_cast<float>(x), static_cast<float>(y));
        }
        profile.AddLine(samples.data(), n);
    }
    profile.Finish();

    // The inverse takes a pixel to its foot u along the segment and its signed distance s across
    // it.
    TAlignMatrix toLine = toImage;
    toLine.Invert();
    // One end of the segment's bounding box widened by HALF and held inside the plane, in 64 bits
    // so that a very wide band cannot overflow. The box only narrows the search; the test in the
    // loop decides which pixels belong to the band.
    const auto boxEnd = [half](int32_t a, int32_t b, int32_t side, bool upper) {
        const int64_t v = upper ? static_cast<int64_t>(std::max(a, b)) + half : std::min(a, b) - half;
        return static_cast<int32_t>(std::clamp<int64_t>(v, 0, side - 1));
    };
    const int32_t xa = boxEnd(x1, x2, source.Width, false);
    const int32_t xb = boxEnd(x1, x2, source.Width, true);
    const int32_t ya = boxEnd(y1, y2, source.Height, false);
    const int32_t yb = boxEnd(y1, y2, source.Height, true);
    double u = 0.0;
    double s = 0.0;
    for (int32_t py = ya; py <= yb; ++py) {
        for (int32_t px = xa; px <= xb; ++px) {
            toLine.Apply(px, py, u, s);
            const int64_t k = RoundClamped(s) + half;
            if (k < 0 || k >= lines || u < 0.0 || u > h) continue;
            dest.SetPixel(px, py, profile.Corrected(static_cast<int32_t>(k), source.GetPixelFast(px, py)));
        }
    }
}

} // namespace

void RemoveEdgeFilter(TAImage& dest, const TAImage& source, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                      bool vertical)
{
    if (!dest.SameSize(source, false)) return;
    // Each plane builds its own profile, so the jump may be found at a different line in each
    // colour.
    ForEachPlanePair(dest, source, [&](TBWImage& d, const TBWImage& s) {
        RemoveEdgePlane(d, s, x1, y1, x2, y2, vertical);
    });
}

void RemoveEdgeLinesFilter(TAImage& dest, const TAImage& source, int32_t x1, int32_t y1, int32_t x2,
                           int32_t y2, int32_t w)
{
    if (!dest.SameSize(source, false)) return;
    // Widened before abs, as the lowest 32-bit value has no positive counterpart. The | 1 makes
    // the count odd: W = -4 gives 5 lines, two on either side of the segment.
    const int64_t band = std::abs(static_cast<int64_t>(w)) | 1;
    ForEachPlanePair(dest, source, [&](TBWImage& d, const TBWImage& s) {
        RemoveEdgeLinesPlane(d, s, x1, y1, x2, y2, band);
    });
}

} // namespace ov
