/*
 * Evens out spots in image planes in two ways. RemoveSpotFilter takes a rectangle, measures mean
 * brightness on nested ellipses and shifts each pixel inside by the difference between the rim and
 * its own ellipse. SoftenSpotMaskFilter follows a selection of free shape: SpotMaskFromMask gives
 * each selected pixel its rounded distance to the edge, TSpotRings groups the pixels by that
 * distance, and SoftenSpotPlane shifts the inner rings to the level of the outermost. Both measure
 * in the source, write to the destination and blend by opacity; pixels they do not reach keep what
 * the destination held.
 */
#include "imaging/SpotRepair.h"

#include "base/ArrayMedians.h"
#include "base/NumericHelpers.h"
#include "base/image/TAImage.h"
#include "base/image/TAMask.h"
#include "base/image/TBWImage.h"
#include "imaging/OperationFrame.h"
#include "vcl/Rounding.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

namespace ov {

namespace {

// A rectangle with a side outside these limits leaves the plane as it is.
constexpr int32_t kSpotMinSide = 4;
constexpr int32_t kSpotMaxSide = 10000;
// Part of the radius within which all pixels share one correction.
constexpr double kSpotCoreFraction = 0.333;
// CollectEdgePixels keeps one slot fewer than it is given.
constexpr int32_t kSpotEdgeSlots = 15000;
// Largest ring value; deeper pixels are all counted in this ring.
constexpr int32_t kSpotMaxDistance = 4095;
// Stands for "no point near", the square of 30000; it fits int32_t, and sums that could exceed it
// are formed in 64 bits.
constexpr int32_t kSpotFarSquared = 900000000;
constexpr int32_t kSpotRingValues = 15000;
// Part of the spot radius down to which rings are measured; deeper ones reuse the last level.
constexpr double kSpotDepthFraction = 0.7;

void RemoveSpotPlane(TBWImage& dest, TBWImage& source, float t, int32_t left, int32_t top, int32_t right,
                     int32_t bottom)
{
    // Widened before subtracting, so extreme corners cannot overflow.
    const int64_t w = static_cast<int64_t>(right) - left + 1;
    const int64_t h = static_cast<int64_t>(bottom) - top + 1;
    if (w < kSpotMinSide || h < kSpotMinSide || w > kSpotMaxSide || h > kSpotMaxSide) return;
    const double cx = (left + static_cast<double>(right)) / 2.0;
    const double cy = (top + static_cast<double>(bottom)) / 2.0;
    // The longer side has factor 1 and the shorter its ratio: a 40 x 20 rectangle gives fx = 1 and
    // fy = 0.5, so ellipse i has the half axes i and i / 2.
    const double fx = h < w ? 1.0 : static_cast<double>(w) / h;
    const double fy = h < w ? static_cast<double>(h) / w : 1.0;
    const int32_t last = static_cast<int32_t>(std::max(w, h) / 2);
    std::vector<float> profile(static_cast<size_t>(last) + 1);
    for (int32_t i = 0; i <= last; ++i)
        profile[i] = source.MeanOnEllipse(cx, cy, RoundClamped(fx * i), RoundClamped(fy * i));
    const float rim = source.MeanOnEllipse(cx, cy, static_cast<int32_t>(w / 2), static_cast<int32_t>(h / 2));
    const double radius = std::max(w / 2.0, h / 2.0);
    // Inside the core one correction serves all pixels, so their differences from each other
    // survive.
    const float core = static_cast<float>(radius * kSpotCoreFraction);

    // The rectangle may overhang the image; only the part inside is written.
    const int32_t x0 = std::max(left, 0);
    const int32_t x1 = std::min(right, source.Width - 1);
    for (int32_t y = std::max(top, 0); y <= std::min(bottom, source.Height - 1); ++y) {
        // Dividing by the factors turns the ellipse into a circle, so rho counts in profile steps.
        const float dy = static_cast<float>(std::fabs(y - cy) / fy);
        for (int32_t x = x0; x <= x1; ++x) {
            const float dx = static_cast<float>(std::fabs(x - cx) / fx);
            const float rho = std::sqrt(dx * dx + dy * dy);
            if (rho > radius) continue;
            // In the 40 x 20 case the core is 6.66, so a pixel at rho 1.1 uses profile[7]. The
            // limit is needed for odd sides: with 41, rho may reach 20.5 while the profile ends at
            // 20.
            const int32_t k = std::min(RoundClamped(std::max(rho, core)), last);
            const float v = source.GetPixelFast(x, y);
            *dest.PixelPtr(x, y) = v * (1.0f - t) + (v + rim - profile[k]) * t;
        }
    }
}

// Out[i] = min over p of F[p] + (i - p)^2 for the N values of F (exact, by
// the lower envelope of the parabolas), limited to kSpotFarSquared; values
// of F at that limit are no site when Sparse. Sites and Bounds are scratch.
void SpotDistanceLine(const int32_t* f, int32_t n, bool sparse, int32_t* out, std::vector<int32_t>& sites,
                      std::vector<double>& bounds)
{
    sites.resize(static_cast<size_t>(n));
    bounds.resize(static_cast<size_t>(n) + 1);
    const auto height = [f](int32_t p) { return static_cast<double>(f[p]) + static_cast<double>(p) * p; };
    int32_t k = -1;
    for (int32_t q = 0; q < n; ++q) {
        if (sparse && f[q] >= kSpotFarSquared) continue;
        double s = -std::numeric_limits<double>::infinity();
        while (k >= 0) {
            // Where the parabolas of q and the last site cross. If that is not right of where the
            // last site takes over, that site is nowhere lowest and is dropped. Points at 0 and 3
            // with F = 0 cross at 9 / 6 = 1.5, so cells 0 and 1 belong to the first. The first
            // site starts at minus infinity and so stays.
            s = (height(q) - height(sites[k])) / (2.0 * (q - sites[k]));
            if (s > bounds[k]) break;
            --k;
        }
        if (k < 0) s = -std::numeric_limits<double>::infinity();
        ++k;
        sites[k] = q;
        bounds[k] = s;
    }
    // Happens for a sparse line without any point.
    if (k < 0) {
        std::fill_n(out, n, kSpotFarSquared);
        return;
    }
    // Sentinel that stops the search below at the last site.
    bounds[k + 1] = std::numeric_limits<double>::infinity();
    int32_t j = 0;
    for (int32_t q = 0; q < n; ++q) {
        // Moves on over every site whose stretch ends before q, including those that end left of
        // cell 0.
        while (bounds[j + 1] < q)
            ++j;
        const int64_t d = static_cast<int64_t>(q - sites[j]) * (q - sites[j]) + f[sites[j]];
        out[q] = static_cast<int32_t>(std::min<int64_t>(d, kSpotFarSquared));
    }
}

// The squared distance of every cell of a W x H grid to the nearest of the
// N points (grid coordinates), at most kSpotFarSquared: a column pass, then a
// row pass.
std::vector<int32_t> SpotSquaredDistances(const int32_t* xs, const int32_t* ys, int32_t n, int32_t w,
                                          int32_t h)
{
    std::vector<int32_t> grid(static_cast<size_t>(w) * h, kSpotFarSquared);
    // Points are not checked against the grid; the caller must have shifted them into it.
    for (int32_t i = 0; i < n; ++i)
        grid[static_cast<size_t>(ys[i]) * w + xs[i]] = 0;
    std::vector<int32_t> line(static_cast<size_t>(std::max(w, h)));
    std::vector<int32_t> result(line.size());
    std::vector<int32_t> sites;
    std::vector<double> bounds;
    for (int32_t x = 0; x < w; ++x) {
        for (int32_t y = 0; y < h; ++y)
            line[y] = grid[static_cast<size_t>(y) * w + x];
        // The column pass leaves vertical distances, to which the row pass adds the horizontal
        // part: a point 4 rows and 3 columns away gives 16, then 16 + 9 = 25. Cells without a
        // point are skipped as sites here.
        SpotDistanceLine(line.data(), h, true, result.data(), sites, bounds);
        for (int32_t y = 0; y < h; ++y)
            grid[static_cast<size_t>(y) * w + x] = result[y];
    }
    for (int32_t y = 0; y < h; ++y) {
        int32_t* row = grid.data() + static_cast<size_t>(y) * w;
        // The result needs its own buffer, as the row is still read while results are written.
        SpotDistanceLine(row, w, false, result.data(), sites, bounds);
        std::copy_n(result.data(), w, row);
    }
    return grid;
}

// The pixels of a spot mask grouped by ring value 1 .. 4095, each as its
// element index in the image, in row order within a ring.
class TSpotRings
{
public:
    TSpotRings(const TAMask& spot, int32_t left, int32_t top, int32_t imageWidth)
        : starts_(kSpotMaxDistance + 2, 0)
    {
        const uint16_t* v = spot.Data();
        // A counting sort: the size of ring d is counted one entry higher, so the running sum
        // turns starts_[d] into its first position and starts_[d + 1] into its end. Values 1, 1, 2
        // give ring 1 the positions 0 .. 1 and ring 2 position 2.
        for (int32_t i = 0; i < spot.Count(); ++i)
            if (v[i] > 0 && v[i] <= kSpotMaxDistance) ++starts_[v[i] + 1];
        for (size_t d = 1; d < starts_.size(); ++d)
            starts_[d] += starts_[d - 1];
        pixels_.resize(static_cast<size_t>(starts_.back()));
        std::vector<int32_t> next(starts_.begin(), starts_.end() - 1);
        for (int32_t y = 0; y < spot.Height(); ++y) {
            for (int32_t x = 0; x < spot.Width(); ++x) {
                const uint16_t d = v[x + static_cast<int64_t>(y) * spot.Width()];
                // Must accept the same values as the count above, or the pixels would run past
                // their ring.
                if (d > 0 && d <= kSpotMaxDistance)
                    pixels_[next[d]++] = (static_cast<int64_t>(top) + y) * imageWidth + left + x;
            }
        }
    }

    // D may be 0 .. 4095; ring 0 is empty.
    std::span<const int64_t> Ring(int32_t d) const
    {
        return std::span<const int64_t>(pixels_).subspan(starts_[d], starts_[d + 1] - starts_[d]);
    }

private:
    // Two entries more than the largest ring value, so that the last ring also has an end.
    std::vector<int32_t> starts_;
    std::vector<int64_t> pixels_;
};

void SoftenSpotPlane(TBWImage& dest, const TBWImage& source, const TSpotRings& rings, int32_t deep, float t)
{
    std::vector<float> values;
    values.reserve(kSpotRingValues);
    float reference = 0.0f;
    float level = 0.0f;
    for (int32_t d = 1; d <= kSpotMaxDistance; ++d) {
        const std::span<const int64_t> ring = rings.Ring(d);
        // The first empty ring ends the work, so rings beyond a gap stay untouched.
        if (ring.empty()) return;
        if (d < deep) {
            values.clear();
            // A ring with more pixels is judged by its first ones in row order.
            for (size_t i = 0; i < ring.size() && values.size() < kSpotRingValues; ++i)
                values.push_back(source.Data[ring[i]]);
            double spread = 0.0;
            level = static_cast<float>(
                RobustMeanTercile(values.data(), static_cast<int32_t>(values.size()), spread));
        }
        // Ring 1 sets the level for the others and is not written itself.
        if (d == 1) {
            reference = level;
            continue;
        }
        // From ring Deep on, level is still that of the last measured ring. With Deep at most 1
        // nothing is measured and the shift is 0.
        const float shift = reference - level;
        for (const int64_t i : ring) {
            const float v = source.Data[i];
            dest.Data[i] = v * (1.0f - t) + (v + shift) * t;
        }
    }
}

} // namespace

void RemoveSpotFilter(TAImage& dest, TAImage& source, double opacity, int32_t left, int32_t top,
                      int32_t right, int32_t bottom)
{
    if (!dest.SameSize(source, false)) return;
    const float t = static_cast<float>(opacity / 100.0);
    RemoveSpotPlane(*dest.Main, *source.Main, t, left, top, right, bottom);
    if (dest.IsColor()) {
        RemoveSpotPlane(*dest.Red, source.RedPlane(), t, left, top, right, bottom);
        RemoveSpotPlane(*dest.Blue, source.BluePlane(), t, left, top, right, bottom);
    }
}

// The result covers just the bounds of the selection. Radius receives the largest ring value, but
// keeps the caller's value when nullptr is returned.
std::unique_ptr<TAMask> SpotMaskFromMask(TAMask& mask, int32_t& radius)
{
    if (!mask.IsAllocated()) return nullptr;
    mask.EnsureBounds();
    const TMaskRect b = mask.Bounds;
    if (b.Top > b.Bottom || b.Left > b.Right) return nullptr;
    std::vector<int32_t> xs(kSpotEdgeSlots);
    std::vector<int32_t> ys(kSpotEdgeSlots);
    const int32_t edges = mask.CollectEdgePixels(xs.data(), ys.data(), kSpotEdgeSlots);
    // Edge pixels lie in the rectangle widened by one: the grid's origin is
    // one pixel above and left of it.
    for (int32_t i = 0; i < edges; ++i) {
        xs[i] -= b.Left - 1;
        ys[i] -= b.Top - 1;
    }
    const int32_t w = b.Right - b.Left + 1;
    const int32_t h = b.Bottom - b.Top + 1;
    // One cell of margin on each side holds edge pixels just outside the bounds; hence the + 1 on
    // both coordinates when reading below.
    const std::vector<int32_t> d2 = SpotSquaredDistances(xs.data(), ys.data(), edges, w + 2, h + 2);

    auto spot = std::make_unique<TAMask>();
    spot->SetSize(w, h);
    spot->Allocate();
    radius = 0;
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            if (mask.GetValue(b.Left + x, b.Top + y) < TAMask::kSelected) continue;
            const int32_t d = d2[static_cast<size_t>(y + 1) * (w + 2) + x + 1];
            // A squared distance of 8 gives 2.83 and so ring 3.
            const int32_t value = std::min(RoundClamped(std::sqrt(static_cast<double>(d))), kSpotMaxDistance);
            spot->SetValue(x, y, static_cast<uint16_t>(value));
            radius = std::max(radius, value);
        }
    }
    return spot;
}

void SoftenSpotMaskFilter(TAImage& dest, TAImage& source, double opacity, const TAMask* spotMask,
                          int32_t radius)
{
    if (!dest.SameSize(source, true)) return;
    source.Mask.EnsureBounds();
    const TMaskRect b = source.Mask.Bounds;
    std::unique_ptr<TAMask> own;
    // A spot mask of another size would place its rings beside the selection.
    if (spotMask == nullptr || !spotMask->IsAllocated() || spotMask->Width() != b.Right - b.Left + 1 ||
        spotMask->Height() != b.Bottom - b.Top + 1) {
        // Also replaces the caller's radius, which belonged to the rejected mask.
        own = SpotMaskFromMask(source.Mask, radius);
        spotMask = own.get();
    }
    if (spotMask == nullptr) return;
    // Built once and only read afterwards, so all planes can share it.
    const TSpotRings rings(*spotMask, b.Left, b.Top, source.Width());
    // Radius 10 gives 7: rings 1 .. 6 are measured and 7 .. 10 take the level of ring 6.
    const int32_t deep = RoundClamped(radius * kSpotDepthFraction);
    const float t = static_cast<float>(opacity / 100.0);
    RunPlanesAtOnce(dest, source, [&](TBWImage& d, const TBWImage& s, const TPlaneRun&) {
        SoftenSpotPlane(d, s, rings, deep, t);
    });
}

} // namespace ov
