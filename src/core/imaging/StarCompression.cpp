/*
 * Shrinks listed stars by pulling the pixels around each centre towards a local minimum.
 * CompressStars turns the strength into one or two passes and hands each plane pair to
 * CompressStarsBW, which makes sure source and destination are separate planes, fills one
 * TCompressionPass and lets threads draw star indices from a shared counter. For each star,
 * CompressOneStar measures noise and radius, then mixes DirectionalMinimum into the pixels near
 * the centroid. Measurements and minima come from the source plane alone, so within a pass no star
 * sees the result of another.
 */
#include "imaging/StarCompression.h"

#include "base/NumericHelpers.h"
#include "base/ParallelFor.h"
#include "base/image/ForEachPlane.h"
#include "base/image/LocalMeasures.h"
#include "base/image/TAImage.h"
#include "base/image/TAMask.h"
#include "base/image/TBWImage.h"
#include "base/stars/TStarItem.h"
#include "base/stars/TStarList.h"
#include "imaging/OperationFrame.h"
#include "imaging/StarSky.h"
#include "vcl/EOrvetica.h"
#include "vcl/Rounding.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <numbers>

namespace ov {

namespace {

constexpr int32_t kCompressionThreadedStars = 1000;
constexpr float kCompressionExcessSigmas = 12.0f;
// The weights add up to 1 (0.45 + 2 x 0.275), so a flat area keeps its level in the mixed
// diagonals.
constexpr float kDiagonalSelf = 0.45f;
constexpr float kDiagonalSides = 0.275f;
// 1 / 45: turns the degrees past the start of a 45 degree sector into a share of 0 .. 1.
constexpr float kPerDegree = 0.02222222f;

// What every star of a pass shares.
struct TCompressionPass
{
    TBWImage& Dest;
    const TBWImage& Source;
    // Dest's mask when active.
    const TAMask* Mask;
    int32_t SizeClass;
    double Strength;
    double InnerOffset;
    int32_t Mode;
    double Angle;
    double CentreX;
    double CentreY;
    double HalfSide;
};

// SetPixelMasked without a data race: overlapping stars of other threads may
// store the same pixel, and one of them wins.
void StoreCompressed(const TCompressionPass& p, int32_t x, int32_t y, float v)
{
    // Load and store are two separate atomic steps. If another thread stores the pixel between
    // them, its value is overwritten, not combined. Relaxed order is enough because no other data
    // is published through a pixel.
    std::atomic_ref<float> cell(*p.Dest.PixelPtr(x, y));
    if (p.Mask != nullptr) {
        const uint16_t weight = p.Mask->GetValue(x, y);
        if (weight == 0) return;
        v = MaskMix(v, cell.load(std::memory_order_relaxed), weight);
    }
    cell.store(v, std::memory_order_relaxed);
}

// The direction the minimum runs along, whole degrees 0 .. 180.
int32_t CompressionAngle(const TCompressionPass& p, float x, float y)
{
    double a = p.Angle;
    if (p.Mode >= 2) {
        // Folds -180 .. 180 onto 0 .. 180, since opposite directions describe the same line: a
        // star up and left of the centre at -135 becomes 45. Mode 3 then turns it by a right
        // angle, so 45 becomes 135, and 120 becomes 210 and wraps to 30.
        a = std::atan2(y - p.CentreY, x - p.CentreX) * 180.0 / std::numbers::pi;
        if (a < 0.0) a += 180.0;
        // Across the radius: a direction, so it stays within 0 .. 180.
        if (p.Mode >= 3) {
            a += 90.0;
            if (a > 180.0) a -= 180.0;
        }
    }
    return RoundClamped(ClampReal(a, 0.0, 180.0));
}

// The gain of the field-dependent modes: grows towards the field's edge.
float CompressionGain(const TCompressionPass& p, float x, float y)
{
    if (p.Mode < 2) return 1.0f;
    // In these modes Angle is the exponent, not a direction. Halfway to the edge of the larger
    // side, an exponent of 2 gives 0.25. In the corners r exceeds 1, which is why the power is
    // limited to 1 afterwards.
    const double r = HypotFloat(x - p.CentreX, y - p.CentreY) / p.HalfSide;
    return ClampSingle(static_cast<float>(std::pow(r, ClampReal(p.Angle, 1.0, 4.0))), 0.0f, 1.0f);
}

void CompressOneStar(const TCompressionPass& p, const TStarItem& star)
{
    const float x = star.Xc;
    const float y = star.Yc;
    int32_t x0 = 0;
    int32_t y0 = 0;
    StarPixel(star, x0, y0);
    const int32_t c = p.SizeClass;
    const float sigma = PlaneLocalNoiseAt(p.Source, x0, y0, c / 2, 3 * c / 2);
    const int32_t radius =
        StarRadius(p.Source, x0, y0, c, 1, 3 * c, c + 2, kCompressionExcessSigmas * sigma).Radius;
    // StarRadius returns at least 3 (k = 1 gives 1 + 0 + 2), so 0.8 applies to the smallest stars
    // and 0.9 to those with k = 2. From k = 3 on the radius is 6 or more and the strength is not
    // reduced.
    const float factor = radius <= 3 ? 0.8f : (radius == 4 ? 0.9f : 1.0f);
    const float strength = static_cast<float>(p.Strength / 100.0) * factor * CompressionGain(p, x, y);
    const int32_t angle = CompressionAngle(p, x, y);
    const float roundShare = p.Mode <= 0 ? 1.0f : 0.0f;

    const double reach = radius + 0.25;
    // The box is cut to the plane, so px and py are valid pixel positions. A star whose box misses
    // the plane altogether gives an empty loop.
    const int32_t xa = std::max(RoundClamped(x - reach), 0);
    const int32_t xb = std::min(RoundClamped(x + reach), p.Source.Width - 1);
    const int32_t ya = std::max(RoundClamped(y - reach), 0);
    const int32_t yb = std::min(RoundClamped(y + reach), p.Source.Height - 1);
    for (int32_t py = ya; py <= yb; ++py) {
        for (int32_t px = xa; px <= xb; ++px) {
            // D is the distance from the unrounded centroid less InnerOffset, so it is negative at
            // the very centre.
            const double d =
                HypotFloat(px - static_cast<double>(x), py - static_cast<double>(y)) - p.InnerOffset;
            if (d > radius) continue;
            // With radius 6 and offset 0.5, a pixel 0.5 from the centroid has d = 0 and weight
            // 0.2, one at 1.3 has d = 0.8 and full weight. Past d = 4.5 the weight falls: 0.5 at d
            // = 5.25 and 0 at d = 6. Both branches give 1 at d = 4.5, so there is no visible step.
            const float w = d <= radius - 1.5 ? static_cast<float>(ClampReal(d + 0.2, 0.0, 1.0))
                                              : static_cast<float>((radius - d) * 0.6666667);
            const TDirectionalMinimum m = DirectionalMinimum(p.Source, px, py, angle);
            // The share is either 1 or 0, so this selects one of the two minima.
            const float minimum = m.Round * roundShare + m.Directional * (1.0f - roundShare);
            const float f = w * strength;
            StoreCompressed(p, px, py, minimum * f + p.Source.GetPixelFast(px, py) * (1.0f - f));
        }
    }
}

} // namespace

// Y grows downwards, so S is at y + 1 and 90 degrees points to it. Both results include the pixel
// itself, hence neither can be brighter than it, and mixing them in never brightens a star.
TDirectionalMinimum DirectionalMinimum(const TBWImage& plane, int32_t x, int32_t y, int32_t angle)
{
    const float c = plane.GetPixelClamped(x, y);
    const float n = plane.GetPixelClamped(x, y - 1);
    const float s = plane.GetPixelClamped(x, y + 1);
    const float e = plane.GetPixelClamped(x + 1, y);
    const float w = plane.GetPixelClamped(x - 1, y);
    const float ne = plane.GetPixelClamped(x + 1, y - 1) * kDiagonalSelf + (n + e) * kDiagonalSides;
    const float se = plane.GetPixelClamped(x + 1, y + 1) * kDiagonalSelf + (s + e) * kDiagonalSides;
    const float sw = plane.GetPixelClamped(x - 1, y + 1) * kDiagonalSelf + (s + w) * kDiagonalSides;
    const float nw = plane.GetPixelClamped(x - 1, y - 1) * kDiagonalSelf + (n + w) * kDiagonalSides;
    const float round = std::min({c, n, e, s, w, ne, se, sw, nw});

    // The two opposite neighbours along Angle, each between the two nearest
    // of the eight directions: to x t + from x (1 - t).
    float from1, to1, from2, to2;
    float t;
    // Angle 60 falls in the second sector: t = 15 / 45, so the first neighbour is 1/3 S + 2/3 SE
    // and the opposite one 1/3 N + 2/3 NW. At 180 the last sector ends on E and W, the same pair
    // as at 0, so the two ends of the range agree.
    if (angle <= 45) {
        t = angle * kPerDegree;
        from1 = e, to1 = se, from2 = w, to2 = nw;
    } else if (angle <= 90) {
        t = (angle - 45) * kPerDegree;
        from1 = se, to1 = s, from2 = nw, to2 = n;
    } else if (angle <= 135) {
        t = (angle - 90) * kPerDegree;
        from1 = s, to1 = sw, from2 = n, to2 = ne;
    } else {
        t = (angle - 135) * kPerDegree;
        from1 = ne, to1 = e, from2 = sw, to2 = w;
    }
    const float v1 = to1 * t + from1 * (1.0f - t);
    const float v2 = to2 * t + from2 * (1.0f - t);
    return {round, std::min({c, v1, v2})};
}

void CompressStarsBW(TBWImage& dest, const TBWImage& source, const TStarList& list, double strength,
                     bool adaptive, int32_t mode, double angle)
{
    if (!dest.SameSize(source) || !source.IsAllocated() || list.Count() == 0) return;
    // Stars read the source while other stars write: it must not be Dest.
    std::unique_ptr<TBWImage> copy;
    if (&dest == &source) {
        copy = source.Clone();
        if (copy == nullptr) throw EOrvetica("Out of memory");
    }
    const TBWImage& from = copy ? *copy : source;
    // Size class, centre and half side are taken once per pass, and the struct holds references
    // only: both planes, including the copy, have to outlive the parallel call.
    const TCompressionPass p{dest,
                             from,
                             dest.ActiveMask(),
                             StarSizeClass(from),
                             strength,
                             adaptive ? 0.9 : 0.5,
                             mode,
                             angle,
                             from.CenterX(),
                             from.CenterY(),
                             std::max(from.Width, from.Height) / 2.0};
    const auto stars = list.Items();
    const int32_t n = list.Count();
    // A single participant handles short lists in list order. With several threads the order is
    // not fixed, so pixels shared by overlapping stars may differ from run to run.
    TSyncCounter counter(n < kCompressionThreadedStars ? 1 : ThreadCount());
    TSyncCounter::ParCall(counter, [&] {
        for (int32_t i = counter.NextIndex(); i < n; i = counter.NextIndex())
            CompressOneStar(p, stars[i]);
    });
    dest.MaskBlend(from);
}

void CompressStars(TAImage& dest, const TAImage* source, TBWImage* work, const TStarList& list,
                   double strength, bool adaptive, int32_t mode, double angle)
{
    if (list.Count() == 0 || (source != nullptr && !dest.SameSize(*source, false))) return;
    const TRunSource run(dest, source);
    // Strength 30 runs one pass at 60 and 50 one pass at 100; 80 runs a pass at 100 and a second
    // at 60.
    const bool twoPasses = strength > 50.0;
    std::unique_ptr<TBWImage> ownWork;
    if (twoPasses) {
        if (work == nullptr) {
            ownWork = std::make_unique<TBWImage>();
            work = ownWork.get();
        }
        // The planes share this one work plane, so the function below must not run for two planes
        // at once.
        work->SetSize(dest.Width(), dest.Height());
        if (!work->IsAllocated()) throw EOrvetica("Out of memory");
    }
    ForEachPlanePair(dest, run.Image(), [&](TBWImage& d, const TBWImage& s) {
        CompressStarsBW(d, s, list, std::min(2.0 * strength, 100.0), adaptive, mode, angle);
        if (!twoPasses) return;
        // The second pass needs the first result as a fixed source. Reading it from Work keeps
        // source and destination apart and spares CompressStarsBW a clone.
        d.CopyDataTo(*work);
        CompressStarsBW(d, *work, list, std::min(2.0 * (strength - 50.0), 100.0), adaptive, mode, angle);
    });
}

} // namespace ov
