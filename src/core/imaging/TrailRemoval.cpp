#include "imaging/TrailRemoval.h"

#include "base/ArrayMedians.h"
#include "base/NumericHelpers.h"
#include "base/Random.h"
#include "base/image/ForEachPlane.h"
#include "base/image/LocalMeasures.h"
#include "base/image/TAImage.h"
#include "base/image/TBWImage.h"
#include "imaging/StarSky.h"
#include "vcl/Rounding.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace ov {

namespace {

constexpr int32_t kTrailMaxSteps = 8000;
constexpr double kTrailMinLength = 2.0;
constexpr double kTrailRidgeShare = 0.6;
constexpr float kTrailThresholdFactor = 1.4f;
constexpr float kTrailNoiseFactor = 0.9f;

// The trail's steps: one pixel along its major axis, the proportional part
// along the minor one.
struct TTrailLine
{
    int32_t X1;
    int32_t Y1;
    bool Horizontal;
    int32_t MajorStep;
    double MinorStep;
    int32_t Steps;

    // Step I (0 .. Steps - 1, starting one step before the first point) on
    // the line shifted by Shift across the minor axis.
    void At(int32_t i, int32_t shift, int32_t& x, int32_t& y) const
    {
        const int32_t t = i - 1;
        const int32_t major = (Horizontal ? X1 : Y1) + t * MajorStep;
        const int32_t minor = RoundClamped((Horizontal ? Y1 : X1) + t * MinorStep) + shift;
        x = Horizontal ? major : minor;
        y = Horizontal ? minor : major;
    }
};

// One pass along the line shifted by Shift. When more than 60 % of its steps
// are ridges (brighter than both samples Offset pixels away across the minor
// axis) its threshold becomes 1.4 x the median excess over those samples
// and is returned; otherwise 0 is returned and Threshold kept. Either way
// every step's pixel P becomes max(sky + noise, P - threshold - 2 sigma).
float TrailPass(TBWImage& plane, const TTrailLine& line, int32_t shift, float threshold,
                std::vector<float>& pixels, std::vector<float>& excess)
{
    const int32_t offset = plane.Width / 1000 + 5;
    const int32_t n = line.Steps;
    pixels.resize(static_cast<size_t>(n));
    excess.resize(static_cast<size_t>(n));
    int32_t ridges = 0;
    int32_t x = 0;
    int32_t y = 0;
    for (int32_t i = 0; i < n; ++i) {
        line.At(i, shift, x, y);
        const int32_t ox = line.Horizontal ? 0 : offset;
        const int32_t oy = line.Horizontal ? offset : 0;
        const float p = plane.GetPixelMirrored(x, y);
        const float plus = plane.GetPixelMirrored(x + ox, y + oy);
        const float minus = plane.GetPixelMirrored(x - ox, y - oy);
        pixels[i] = p;
        excess[i] = p - (plus + minus) / 2.0f;
        if (p > plus && p > minus) ++ridges;
    }
    float result = 0.0f;
    if (ridges > RoundClamped(kTrailRidgeShare * n)) {
        threshold = kTrailThresholdFactor * QuickSelectMedian(excess.data(), n);
        result = threshold;
    }
    const int32_t ring = plane.Width / 500;
    for (int32_t i = 0; i < n; ++i) {
        line.At(i, shift, x, y);
        if (x < 0 || y < 0 || x >= plane.Width || y >= plane.Height) continue;
        const float sigma = PlaneLocalNoiseAt(plane, x, y, 4, ring + 10);
        const float sky = AnnulusLevel(plane, x, y, 8, 1, ring * 2 + 20);
        *plane.PixelPtr(x, y) = std::max(sky + RandomGaussApprox(kTrailNoiseFactor * sigma),
                                         pixels[i] - threshold - 2.0f * sigma);
    }
    return result;
}

} // namespace

void RemoveTrailBW(TBWImage& plane, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    const double dx = static_cast<double>(x2) - x1;
    const double dy = static_cast<double>(y2) - y1;
    if (HypotFloat(dx, dy) < kTrailMinLength || !plane.IsAllocated()) return;
    TTrailLine line{};
    line.X1 = x1;
    line.Y1 = y1;
    line.Horizontal = std::fabs(dx) >= std::fabs(dy);
    const double major = line.Horizontal ? dx : dy;
    const double minor = line.Horizontal ? dy : dx;
    line.MajorStep = major < 0.0 ? -1 : 1;
    line.MinorStep = minor / std::fabs(major);
    line.Steps = std::min(RoundClamped(std::fabs(major)) + 2, kTrailMaxSteps);

    std::vector<float> pixels;
    std::vector<float> excess;
    const float first = TrailPass(plane, line, 0, 0.0f, pixels, excess);
    // Beyond the plane's size the shifted lines only read reflections.
    const int32_t farthest = std::max(plane.Width, plane.Height);
    for (const int32_t direction : {1, -1}) {
        float threshold = first;
        for (int32_t k = 1; threshold > 0.0f && k <= farthest; ++k)
            threshold = TrailPass(plane, line, direction * k, threshold, pixels, excess);
    }
}

void RemoveTrailFilter(TAImage& image, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    ForEachPlane(image, [&](TBWImage& plane) { RemoveTrailBW(plane, x1, y1, x2, y2); });
}

} // namespace ov
