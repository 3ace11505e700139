/*
 * Subtracts a dark from a guide subframe and measures the guide star. DarkCorner finds where the
 * subframe lies in the dark, and SubtractAlignedDark searches the best small shift about that
 * corner before it subtracts. The star is then measured at the frame's brightest block or at a
 * given lock position, in both cases against a background level taken from a ring around that
 * place. Subtraction changes the frame in place, so it belongs before the measuring.
 */
#include "devicewindows/SubGuideFrame.h"

#include "base/image/LocalMeasures.h"
#include "base/image/TAImage.h"
#include "base/image/TBWImage.h"
#include "base/stars/TStarItem.h"
#include "vcl/Rounding.h"
#include "vcl/TRect.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ov {

namespace {

constexpr int64_t kDarkSubframeUnits = 100000;
// The background about the star: between these boxes.
constexpr int32_t kGuideRingOuter = 13;
constexpr int32_t kGuideRingInner = 5;
// The centroid's box reaches this far from the brightest block.
constexpr int32_t kGuideCentroidHalf = 2;
constexpr int32_t kGuideAperture = 5;
constexpr int32_t kGuideStarGap = 2;
constexpr int32_t kGuideStarRing = 5;
constexpr double kGuideStarGain = 3.5;
constexpr double kSlitRadius = 2.5;
constexpr float kGuideLargestSample = 65535.0f;

int32_t SubframeScaled(int32_t side, int64_t units)
{
    // The 64-bit units keep the product from overflowing; the result is cut, so 1001 * 33333 /
    // 100000 gives 333.
    return static_cast<int32_t>(side * units / kDarkSubframeUnits);
}

TRect GuideCentroidBox(int32_t x, int32_t y)
{
    return TRect{x - kGuideCentroidHalf, y - kGuideCentroidHalf, x + kGuideCentroidHalf,
                 y + kGuideCentroidHalf};
}

// The columns and rows of the frame's interior whose dark pixels, shifted
// by up to the alignment range, stay inside the dark.
struct TDarkAlignWindow
{
    int32_t X0 = 0;
    int32_t X1 = 0; // exclusive
    int32_t Y0 = 0;
    int32_t Y1 = 0;
};

TDarkAlignWindow DarkAlignWindow(const TBWImage& frame, const TBWImage& dark, int32_t x0, int32_t y0)
{
    const int32_t r = kDarkAlignRange;
    TDarkAlignWindow w;
    // The lowest dark column read is x0 + X0 - r, which must not be negative: with r = 2 and x0 =
    // -3, X0 becomes 5 and that column is 0. The upper ends keep x0 + X1 - 1 + r within the dark
    // in the same way.
    w.X0 = std::max(r, r - x0);
    w.Y0 = std::max(r, r - y0);
    w.X1 = std::min(frame.Width - r, dark.Width - r - x0);
    w.Y1 = std::min(frame.Height - r, dark.Height - r - y0);
    return w;
}

// The sum of one row's cubed differences at one horizontal offset; the
// caller keeps Dark's row inside the dark. Eight running sums, so that the
// compiler keeps them in vector registers; the order is fixed, so equal
// rows still give equal sums.
float DarkRowCost(const float* frame, const float* dark, int32_t n)
{
    constexpr int32_t kLanes = 8;
    float lanes[kLanes] = {};
    int32_t i = 0;
    for (; i + kLanes <= n; i += kLanes) {
        for (int32_t k = 0; k < kLanes; ++k) {
            // The cube makes one large mismatch outweigh several small ones: a difference of 200
            // adds 8, two of 100 add 2 together.
            const float d = std::fabs(frame[i + k] - dark[i + k]) * 0.01f;
            lanes[k] += d * d * d;
        }
    }
    float sum = 0.0f;
    // The rest that fills no group of eight: of 19 pixels, the last 3.
    for (; i < n; ++i) {
        const float d = std::fabs(frame[i] - dark[i]) * 0.01f;
        sum += d * d * d;
    }
    for (const float lane : lanes)
        sum += lane;
    return sum;
}

} // namespace

void DarkCorner(int32_t darkWidth, int32_t darkHeight, int32_t left, int32_t top, int32_t width,
                int32_t height, bool mirrorX, bool mirrorY, int32_t& x0, int32_t& y0)
{
    // A mirrored X is measured from the far side: left 10000 and width 20000 give 70000, which is
    // column 1400 of a dark 2000 wide. For Y it is the unmirrored case that is measured from the
    // far side.
    x0 = SubframeScaled(darkWidth, mirrorX ? kDarkSubframeUnits - left - width : left);
    y0 = SubframeScaled(darkHeight, mirrorY ? top : kDarkSubframeUnits - top - height);
}

void AlignDark(const TBWImage& frame, const TBWImage& dark, int32_t x0, int32_t y0, int32_t& dx, int32_t& dy)
{
    dx = 0;
    dy = 0;
    const TDarkAlignWindow w = DarkAlignWindow(frame, dark, x0, y0);
    // No pixel can be compared at every shift, so the shift stays 0, 0 and the dark is used at its
    // corner.
    if (w.X1 <= w.X0 || w.Y1 <= w.Y0) return;
    const int32_t n = w.X1 - w.X0;
    double best = std::numeric_limits<double>::infinity();
    for (int32_t oy = -kDarkAlignRange; oy <= kDarkAlignRange; ++oy) {
        for (int32_t ox = -kDarkAlignRange; ox <= kDarkAlignRange; ++ox) {
            double cost = 0.0;
            for (int32_t y = w.Y0; y < w.Y1; ++y)
                cost += DarkRowCost(frame.PixelPtr(w.X0, y), dark.PixelPtr(x0 + w.X0 + ox, y0 + y + oy), n);
            // Every shift is summed over the same window, so the costs compare directly. Of equal
            // costs the first one tried stays, and a NaN cost is not taken.
            if (cost < best) {
                best = cost;
                dx = ox;
                dy = oy;
            }
        }
    }
}

void SubtractDarkAt(TBWImage& frame, const TBWImage& dark, int32_t x0, int32_t y0)
{
    for (int32_t y = 0; y < frame.Height; ++y) {
        float* row = frame.PixelPtr(0, y);
        const int32_t dy = y0 + y;
        const bool darkRow = dy >= 0 && dy < dark.Height;
        for (int32_t x = 0; x < frame.Width; ++x) {
            const int32_t dx = x0 + x;
            // The dark may end inside the frame, also because of the shift; pixels beyond it lose
            // nothing.
            const float d = darkRow && dx >= 0 && dx < dark.Width ? dark.GetPixelFast(dx, dy) : 0.0f;
            row[x] = std::clamp(row[x] - d, 0.0f, kGuideLargestSample);
        }
    }
}

void SubtractAlignedDark(TBWImage& frame, const TBWImage& dark, int32_t x0, int32_t y0)
{
    int32_t dx = 0;
    int32_t dy = 0;
    AlignDark(frame, dark, x0, y0, dx, dy);
    // The shift is added with the sign the search used, where frame column x was compared with
    // dark column x0 + x + ox.
    SubtractDarkAt(frame, dark, x0 + dx, y0 + dy);
}

void MeasureGuideStar(const TAImage& frame, double& x, double& y)
{
    const TBWImage& plane = *frame.Main;
    int32_t px = 0;
    int32_t py = 0;
    plane.FindMax2x2(px, py);
    const float level = PlaneRingLevelAt(plane, px, py, kGuideRingOuter, kGuideRingInner);
    const TBWImage::TCentroid centroid = plane.CentroidInRect(GuideCentroidBox(px, py), level);
    TStarItem star;
    star.Init(px, py, kGuideAperture, kGuideStarGap, kGuideStarRing, level);
    frame.CalcStar(star, true, true, true, false, 0.0, kGuideStarGain);
    // The position from CalcStar counts only when the box centroid has X above -1 and both
    // coordinates are finite. Otherwise the centroid goes out as it is, so a caller must be ready
    // for an X of -1 or less.
    if (centroid.X > -1.0 && std::isfinite(star.Xc) && std::isfinite(star.Yc)) {
        x = star.Xc;
        y = star.Yc;
    } else {
        x = centroid.X;
        y = centroid.Y;
    }
}

void MeasureStarAtLock(const TBWImage& frame, double lockX, double lockY, double& x, double& y)
{
    const int32_t px = RoundClamped(lockX);
    const int32_t py = RoundClamped(lockY);
    const float level = PlaneRingLevelAt(frame, px, py, kGuideRingOuter, kGuideRingInner);
    // The slit buttons move the lock in tenths of a pixel.
    const bool tenths = RoundClamped(lockX * 10.0) % 10 != 0 || RoundClamped(lockY * 10.0) % 10 != 0;
    // One axis off the whole pixel is enough: 120.3 gives 1203 % 10 = 3 and is measured about the
    // exact lock, 120.0 gives 0 and takes the box about the pixel.
    if (tenths) {
        frame.SignalCentroid(lockX, lockY, kSlitRadius, level, x, y);
        return;
    }
    // The box stays at the lock with no search for the maximum, so a brighter star elsewhere in
    // the frame cannot draw the measurement away.
    const TBWImage::TCentroid centroid = frame.CentroidInRect(GuideCentroidBox(px, py), level);
    x = centroid.X;
    y = centroid.Y;
}

} // namespace ov
