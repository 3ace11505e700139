/*
 * Measures how far one image is displaced against another and repairs the borders that a shift
 * leaves behind. A displacement comes either from centroids inside a rectangle or from sliding a
 * pair of boxes over a search range. The border fills copy pixels of the other image from the same
 * coordinates, scaled by a level factor, and the image versions apply the plane versions to each
 * plane pair. The last part rates the gradients along a cross through one point, using the 5 x 5
 * weighting of the plane.
 */
#include "astrometry/PixelRegistration.h"

#include "base/image/TAImage.h"
#include "base/image/TBWImage.h"
#include "imaging/AverageFilter.h"
#include "vcl/Rounding.h"

#include <algorithm>
#include <cmath>

namespace ov {

namespace {

constexpr int32_t kBoxHalf = 6;
constexpr int32_t kBoxSide = 2 * kBoxHalf + 1;

// The population standard deviation of Other's box about (X, Y) minus Box.
double BoxDifferenceSpread(const TBWImage& other, int32_t x, int32_t y,
                           const float (&box)[kBoxSide][kBoxSide])
{
    double sum = 0.0;
    double sum2 = 0.0;
    for (int32_t j = 0; j < kBoxSide; ++j) {
        // The row is read through a raw pointer, so the caller must first make sure with BoxInside
        // that the whole box lies in the plane.
        const float* row = other.PixelPtr(x - kBoxHalf, y - kBoxHalf + j);
        for (int32_t i = 0; i < kBoxSide; ++i) {
            const double d = static_cast<double>(row[i]) - box[j][i];
            sum += d;
            sum2 += d * d;
        }
    }
    constexpr double n = kBoxSide * kBoxSide;
    const double mean = sum / n;
    // Subtracting the squared mean removes a constant brightness difference: if every pixel is 100
    // higher, the spread is still 0. The maximum stops rounding from putting a tiny negative value
    // under the root.
    return std::sqrt(std::max(sum2 / n - mean * mean, 0.0));
}

void ReadBox(const TBWImage& plane, int32_t x, int32_t y, float (&box)[kBoxSide][kBoxSide])
{
    for (int32_t j = 0; j < kBoxSide; ++j)
        for (int32_t i = 0; i < kBoxSide; ++i)
            box[j][i] = plane.GetPixel(x - kBoxHalf + i, y - kBoxHalf + j);
}

bool BoxInside(const TBWImage& plane, int32_t x, int32_t y)
{
    // In a plane 100 wide, x may run from 6 to 93.
    return x - kBoxHalf >= 0 && y - kBoxHalf >= 0 && x + kBoxHalf < plane.Width &&
           y + kBoxHalf < plane.Height;
}

// Level C as the factor frames are brought to it by.
double LevelFactor(double c)
{
    // A level of zero cannot be divided by, so the pixels are then taken over unscaled; a level of
    // 2 gives 0.5.
    return c != 0.0 ? 1.0 / c : 1.0;
}

void FillColumns(TBWImage& plane, const TBWImage& other, int32_t first, int32_t last, double f)
{
    // Callers may pass a range reaching beyond the plane; if nothing is left after clamping, the
    // loop does not run.
    first = std::max(first, 0);
    last = std::min(last, plane.Width - 1);
    for (int32_t y = 0; y < plane.Height; ++y)
        for (int32_t x = first; x <= last; ++x)
            *plane.PixelPtr(x, y) = static_cast<float>(other.GetPixel(x, y) * f);
}

void FillRows(TBWImage& plane, const TBWImage& other, int32_t first, int32_t last, double f)
{
    first = std::max(first, 0);
    last = std::min(last, plane.Height - 1);
    for (int32_t y = first; y <= last; ++y)
        for (int32_t x = 0; x < plane.Width; ++x)
            *plane.PixelPtr(x, y) = static_cast<float>(other.GetPixel(x, y) * f);
}

// The plane pairs of a border fill: the main planes, and the colour planes
// when both images have them.
template <typename Fill> void ForPlanePairs(TAImage& image, const TAImage& other, Fill fill)
{
    fill(*image.Main, *other.Main);
    if (image.IsColor() && other.IsColor()) {
        fill(*image.Red, *other.Red);
        fill(*image.Blue, *other.Blue);
    }
}

// The light centroid of the rectangle above the rectangle's own background,
// relative to its first pixel.
TBWImage::TCentroid RegionCentroid(const TBWImage& plane, int32_t x1, int32_t y1, int32_t w, int32_t h)
{
    TBWImage region;
    region.SetSize(w, h);
    plane.CopyRegionTo(region, x1, y1);
    // The background is estimated from the cut-out region alone, so the rest of the plane has no
    // influence on the centroid.
    return region.Centroid(region.EstimateBackground());
}

// The column of the darkest feature of a 7-row strip of the plane whose
// first pixel lies at (X1, Y0): the strip inverted, each column averaged,
// smoothed, and the centroid above the strip's mean about its peak.
double StripFeatureX(const TBWImage& plane, int32_t x1, double y0, int32_t w)
{
    constexpr int32_t kRows = 7;
    TBWImage strip;
    strip.SetSize(w, kRows);
    strip.ShiftBilinearFrom(plane, x1, y0);
    // Inverting turns the darkest feature into the highest peak, which the maximum search below
    // can then find.
    for (int32_t i = 0; i < strip.Count; ++i)
        strip.Data[i] = 65535.0f - strip.Data[i];
    strip.BinLines(0, kRows - 1, 1, false);
    Average5(strip);
    int32_t c = 0, row = 0;
    strip.FindMaxPixel(c, row);
    // The window is centred on the peak column and on row 3, the middle of the seven.
    const TRect window{c - 2, 1, c + 2, 5};
    return strip.CentroidInRect(window, strip.Mean()).X;
}

} // namespace

bool PlaneRegionOffset(const TBWImage& reference, const TBWImage& other, int32_t x1, int32_t y1, int32_t x2,
                       int32_t y2, double& dx, double& dy)
{
    const int32_t w = x2 - x1 + 1;
    const int32_t h = y2 - y1 + 1;
    const TBWImage::TCentroid r = RegionCentroid(reference, x1, y1, w, h);
    const TBWImage::TCentroid o = RegionCentroid(other, x1, y1, w, h);
    dy = o.Y - r.Y;
    // Each strip follows the centroid of its own plane, and the 3 rows subtracted put that
    // centroid on the middle row: a rectangle starting at row 100 with its centroid at 20 gives
    // rows 117 to 123. Both columns count from x1, so their difference is the displacement.
    dx = StripFeatureX(other, x1, y1 + o.Y - 3.0, w) - StripFeatureX(reference, x1, y1 + r.Y - 3.0, w);
    // The offsets are written even when the result is false, so the caller has to test it before
    // using them. For a rectangle from 0 to 100 in x, dx must stay below 45.
    return std::fabs(dy) < 0.4 * std::abs(y2 - y1) && std::fabs(dx) < 0.45 * std::abs(x2 - x1);
}

// Finds the whole-pixel shift at which two boxes of this plane match the other plane best. dx and
// dy are written only when a candidate is accepted, so the caller should set them beforehand.
bool TBWImage::CorrelateBoxes(const TBWImage& other, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                              int32_t& dx, int32_t& dy) const
{
    float box1[kBoxSide][kBoxSide];
    float box2[kBoxSide][kBoxSide];
    ReadBox(*this, x1, y1, box1);
    ReadBox(*this, x2, y2, box2);
    // The search covers a fifth of the size in each direction, so a width of 1000 tries shifts
    // from -200 to 200.
    const int32_t reachX = Width / 5;
    const int32_t reachY = Height / 5;
    double best = 1e29;
    for (int32_t j = -reachY; j <= reachY; ++j)
        for (int32_t i = -reachX; i <= reachX; ++i) {
            // Both boxes move by the same shift, and a shift that pushes either one over the edge
            // is skipped, which the raw row reads depend on.
            if (!BoxInside(other, x1 + i, y1 + j) || !BoxInside(other, x2 + i, y2 + j)) continue;
            const double s1 = BoxDifferenceSpread(other, x1 + i, y1 + j, box1);
            // The terms still to be added are never negative, so a first box already worse than
            // the best total cannot win and the second need not be computed.
            if (s1 > best) continue;
            // The small distance term favours the shorter of two nearly equal matches: a shift of
            // 100 pixels adds 0.01.
            const double v = s1 + BoxDifferenceSpread(other, x2 + i, y2 + j, box2) +
                             (static_cast<double>(i) * i + static_cast<double>(j) * j) / 1000000.0;
            if (v <= best) {
                best = v;
                dx = i;
                dy = j;
            }
        }
    return true;
}

// Each pixel is fetched from (x + ox, y + oy), so with ox = 2 the content moves two columns to the
// left. The source should be another plane, since reading in place could pick up pixels already
// overwritten.
void TBWImage::ShiftBilinearFrom(const TBWImage& other, double ox, double oy)
{
    for (int32_t y = 0; y < Height; ++y)
        for (int32_t x = 0; x < Width; ++x)
            *PixelPtr(x, y) = other.GetBilinear(static_cast<float>(x + ox), static_cast<float>(y + oy));
}

void TBWImage::CopyScaledRegion(const TBWImage& other, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                                double factor)
{
    // The corners are inclusive and are clamped to both planes, so every coordinate is valid in
    // source and target alike.
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min({x1, Width - 1, other.Width - 1});
    y1 = std::min({y1, Height - 1, other.Height - 1});
    for (int32_t y = y0; y <= y1; ++y)
        for (int32_t x = x0; x <= x1; ++x)
            *PixelPtr(x, y) = static_cast<float>(other.GetPixelFast(x, y) * factor);
}

void TBWImage::FillShiftBorders(const TBWImage& other, double dx, double dy, double c)
{
    if (dx == 0.0 && dy == 0.0) return;
    const double f = LevelFactor(c);
    // Just under one half, this turns rounding into rounding outward, so a partly covered column
    // is replaced too, while a whole-number shift gains no extra one. With a width of 100, dx =
    // 2.3 fills from column 96 and dx = 2 from column 97.
    const double g = 0.499999f;
    if (dx > 0.0)
        FillColumns(*this, other, RoundClamped(Width - 1 - dx - g), Width - 1, f);
    else if (dx < 0.0)
        FillColumns(*this, other, 0, RoundClamped(-dx + g), f);
    if (dy > 0.0)
        FillRows(*this, other, RoundClamped(Height - 1 - dy - g), Height - 1, f);
    else if (dy < 0.0)
        FillRows(*this, other, 0, RoundClamped(-dy + g), f);
}

void TBWImage::FillZeroRowEnds(const TBWImage& other, double c)
{
    const double f = LevelFactor(c);
    for (int32_t y = 0; y < Height; ++y) {
        float* row = PixelPtr(0, y);
        // Only the runs of zeros touching either end are filled, each stopping at the first other
        // value. In the row 0 0 5 0 7 0 the zero between 5 and 7 stays.
        for (int32_t x = 0; x < Width && row[x] == 0.0f; ++x)
            row[x] = static_cast<float>(other.GetPixel(x, y) * f);
        for (int32_t x = Width - 1; x >= 0 && row[x] == 0.0f; --x)
            row[x] = static_cast<float>(other.GetPixel(x, y) * f);
    }
}

// The first row of weights applies to image row y + 2 and the last to y - 2. Pixels are read
// through GetPixelMirrored because callers also pass positions on the edge, such as row 0.
double TBWImage::Weighted5x5(int32_t x, int32_t y, const float (&weights)[25]) const
{
    double sum = 0.0;
    for (int32_t r = 0; r < 5; ++r)
        for (int32_t c = 0; c < 5; ++c)
            sum += static_cast<double>(weights[r * 5 + c]) * GetPixelMirrored(x + c - 2, y + 2 - r);
    return sum;
}

void TAImage::FillShiftBorders(const TAImage* other, double dx, double dy, double c)
{
    // A shift of more than half the image in either direction leaves the borders as they are.
    if (other == nullptr || std::fabs(dx) > Width() / 2 || std::fabs(dy) > Height() / 2) return;
    ForPlanePairs(*this, *other, [&](TBWImage& plane, const TBWImage& source) {
        plane.FillShiftBorders(source, dx, dy, c);
    });
}

void TAImage::FillZeroRowEnds(const TAImage* other, double c)
{
    if (other == nullptr) return;
    ForPlanePairs(*this, *other,
                  [&](TBWImage& plane, const TBWImage& source) { plane.FillZeroRowEnds(source, c); });
}

float TAImage::CrossGradientEnergy(int32_t x, int32_t y) const
{
    const TBWImage& plane = *Main;
    const int32_t w = plane.Width;
    const int32_t h = plane.Height;
    // This equals the number of positions the two loops below visit; it is zero when both sides
    // are under 4 pixels, and the early return then avoids dividing by it.
    const int32_t samples = w / 4 + h / 4;
    if (samples == 0) return 0.0f;
    double s = 0.0;
    for (int32_t row = 0; row < h; ++row)
        s += plane.GetPixel(x, row);
    for (int32_t column = 0; column < w; ++column)
        s += plane.GetPixel(column, y);
    const double mean = s / (w + h);
    // Dividing by the squared mean makes the result nearly independent of exposure: doubling all
    // levels makes v * v four times as large and k about a quarter. The small constant keeps k
    // finite for a black image.
    const double k = 1000.0 / (mean * mean + 0.001);
    // The two rows above a pixel minus its own row and the one below.
    static constexpr float kStep[25] = {1,  1,  1,  1,  1,  1,  1,  1, 1, 1, -1, -1, -1,
                                        -1, -1, -1, -1, -1, -1, -1, 0, 0, 0, 0,  0};
    double energy = 0.0;
    // Every fourth row of the column is sampled, then every fourth column of the row. The weights
    // add up to zero, so an even area contributes nothing.
    for (int32_t i = 0; i < h / 4; ++i) {
        const double v = plane.Weighted5x5(x, 4 * i, kStep);
        energy += v * v * k;
    }
    for (int32_t i = 0; i < w / 4; ++i) {
        const double v = plane.Weighted5x5(4 * i, y, kStep);
        energy += v * v * k;
    }
    return static_cast<float>(energy / samples);
}

} // namespace ov
