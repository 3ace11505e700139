/*
 * Measures stars on an image: sky level and noise, exact position, aperture flux, signal to noise,
 * width and roundness. CalcStar runs the whole chain and writes the results into the star, each
 * step feeding the next: local sky, position, ring background, flux, noise ratios, shape, then sky
 * coordinates and magnitude. The smaller functions also work alone, for instance IsStarPeak as a
 * test of a candidate pixel. Grey values come either from plain reads, where the range has been
 * checked, or from mirrored reads, which may pass the border.
 */
#include "base/stars/StarMeasurement.h"

#include "base/ArrayMedians.h"
#include "base/NumericHelpers.h"
#include "base/SliderScales.h"
#include "base/image/TAImage.h"
#include "base/stars/TStarItem.h"
#include "vcl/EOrvetica.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace ov {

namespace {

// Limits one walk; a width made of two opposite walks is thus at most 200 steps.
constexpr int32_t kMaxWalk = 100;
constexpr int32_t kRingNoiseMaxRadius = 24;
// The full square around a ring of the largest radius, 49 x 49 = 2401 values. RingNoise relies on
// this for its fixed buffer, so the radius limit and the buffer must change together.
constexpr int32_t kRingNoiseMaxValues = (2 * kRingNoiseMaxRadius + 1) * (2 * kRingNoiseMaxRadius + 1);
// A complete disc of radius 75 has about 17,700 pixels, so this limit can only be met by larger
// rings.
constexpr int32_t kRingBackgroundMaxSamples = 20000;
// Rings reaching beyond this radius are sampled on every second row.
constexpr int32_t kRingFullRowsRadius = 75;

// True for border pixels and for positions outside the image. Past this test all eight neighbours
// of a pixel exist.
bool OnOuterRing(const TAImage& image, int32_t column, int32_t row)
{
    return column <= 0 || row <= 0 || column >= image.Width() - 1 || row >= image.Height() - 1;
}

// Length of a half-height walk from the pixel: the steps whose grey value
// above Level stays at or above Half, plus the fraction of the step where it
// falls below. A walk that leaves the image or makes 100 steps without
// falling adds no fraction.
double HalfHeightWalk(const TAImage& image, int32_t column, int32_t row, int32_t dx, int32_t dy, double level,
                      double start, double half)
{
    double previous = start;
    for (int32_t j = 1; j <= kMaxWalk; ++j) {
        const int32_t x = column + j * dx;
        const int32_t y = row + j * dy;
        if (x < 0 || y < 0 || x >= image.Width() || y >= image.Height()) return j - 1;
        const double v = image.GetPixelGray(x, y) - level;
        // The negated comparison also ends the walk on NaN. With start 100, half 50 and the pixels
        // 80 and 30, the second step falls below, and the length is 1 + (80 - 50) / (80 - 30) =
        // 1.6.
        if (!(v >= half)) return (j - 1) + HalfLevelFraction(previous, v, half);
        previous = v;
    }
    return kMaxWalk;
}

// Steps from the pixel (at most MaxSteps) whose mirrored grey values stay at
// or above Limit.
int32_t ArmLength(const TAImage& image, int32_t column, int32_t row, int32_t dx, int32_t dy, double limit,
                  int32_t maxSteps)
{
    int32_t n = 0;
    // A NaN pixel fails the comparison and ends the arm. The mirrored read lets an arm run past
    // the border, so MaxSteps is what bounds it there.
    while (n < maxSteps && image.GetPixelGrayMirrored(column + (n + 1) * dx, row + (n + 1) * dy) >= limit)
        ++n;
    return n;
}

// The core level of the profile walks: 0.9 of the peak above the sky, less
// two noise units.
double CoreLimit(const TAImage& image, int32_t column, int32_t row, double background, double noise)
{
    const double p = image.GetPixelGray(column, row);
    // With sky 100, peak 1100 and noise 10 the level is 100 + 900 - 20 = 980. The noise term keeps
    // a dip of ordinary noise from cutting an arm short.
    return background + 0.9 * (p - background) - 2.0 * noise;
}

// Sorted order for partial selection, with NaN after every number so that
// the ordering stays strict and weak whatever the pixels hold.
struct TBefore
{
    bool operator()(float a, float b) const { return a < b || (b != b && a == a); }
};

// Moves the K-th smallest of V[From..To) into place K, the smaller ones
// before it and the larger ones after it.
void SelectAt(float* v, int32_t from, int32_t k, int32_t to)
{
    // Needs From <= K < To. Only place K is final afterwards; both sides stay unsorted.
    std::nth_element(v + from, v + k, v + to, TBefore{});
}

} // namespace

double HalfLevelFraction(double previous, double current, double half)
{
    const double drop = previous - current;
    // A flat or rising step, or NaN, has no usable crossing and counts as half a step. This also
    // keeps the division below away from zero.
    if (!(drop >= 1e-9)) return 0.5;
    return ClampReal((previous - half) / drop, 0.0, 1.0);
}

void FwhmAndRoundnessFromWidths(double horizontal, double vertical, double diagonal, double antiDiagonal,
                                double& fwhm, double& roundness)
{
    const double axisMin = std::min(horizontal, vertical);
    // The diagonals are raised to at least the smaller axis width, so a diagonal cannot be the
    // only narrow direction. Widths 3 and 4 with diagonals 2 and 3.5 become 3, 4, 3 and 3.5, a
    // mean of 3.375.
    std::array<double, 4> w = {horizontal, vertical, std::max(diagonal, axisMin),
                               std::max(antiDiagonal, axisMin)};
    std::sort(w.begin(), w.end());
    // Taken before the widths are altered below, so the adjustment touches the roundness only.
    fwhm = (w[0] + w[1] + w[2] + w[3]) / 4.0;
    // Wide stars are judged less strictly: the ratio of large widths is
    // pulled towards 1.
    if (w[0] > 4.0) {
        const double cut = 0.8 * (w[0] - 4.0);
        w[0] -= cut;
        w[3] -= cut;
    }
    // The added 0.01 keeps the ratio defined when all widths are zero.
    const double r = ClampReal((w[0] + 0.01) / (w[3] + 0.01) + 0.02, 0.1, 1.0);
    // A slight bend that leaves 1 at 1; 0.5 becomes 0.475 + 0.0125 = 0.4875.
    roundness = 0.95 * r + 0.05 * r * r;
}

void StarFwhmAndRoundness(const TAImage& image, int32_t column, int32_t row, double level, double& fwhm,
                          double& roundness)
{
    // These values stand for a star on or outside the border, where no walk is made.
    fwhm = 1.0;
    roundness = 1.0;
    if (OnOuterRing(image, column, row)) return;
    const double start = image.GetPixelGray(column, row) - level;
    const double half = start / 2.0;
    const auto walk = [&](int32_t dx, int32_t dy) {
        return HalfHeightWalk(image, column, row, dx, dy, level, start, half);
    };
    const double h = walk(1, 0) + walk(-1, 0);
    const double v = walk(0, 1) + walk(0, -1);
    // A diagonal step is the square root of 2 pixels long.
    const double d = (walk(1, 1) + walk(-1, -1)) * 1.4142;
    const double a = (walk(-1, 1) + walk(1, -1)) * 1.4142;
    FwhmAndRoundnessFromWidths(h, v, d, a, fwhm, roundness);
}

void LocalBackgroundAndNoise(const TAImage& image, int32_t column, int32_t row, double& background,
                             double& noise)
{
    const double meanSide = (image.Width() + image.Height()) / 2.0;
    // Spacing of the sample grid. A mean side up to 100 gives 1, 1000 gives 3, and 4000 gives 2 *
    // 2 + 3 = 7, so that on large images the 21 x 21 grid spans 141 pixels and a star fills less
    // of it.
    const int32_t step = meanSide <= 100.0 ? 1 : ClampInt(TruncSafe(meanSide / 1500.0) * 2 + 3, 3, 15);
    // Exactly the number of samples: 441 grid points less the 21 with k * k + i * i <= 5, which
    // leave out the star's core. Changing the grid or the excluded core means changing this size.
    std::array<float, 420> v;
    int32_t n = 0;
    const int32_t reach = 10 * step;
    // Plain reads are allowed only if the entire grid lies inside a mono image; otherwise the
    // mirrored reads below supply values for places beyond the border.
    if (!image.IsColor() && column - reach >= 0 && row - reach >= 0 && column + reach < image.Width() &&
        row + reach < image.Height()) {
        const TBWImage& p = *image.Main;
        for (int32_t i = -10; i <= 10; ++i)
            for (int32_t k = -10; k <= 10; ++k)
                if (k * k + i * i > 5) v[n++] = p.GetPixelFast(column + step * k, row + step * i);
    } else {
        for (int32_t i = -10; i <= 10; ++i)
            for (int32_t k = -10; k <= 10; ++k)
                if (k * k + i * i > 5) v[n++] = image.GetPixelGrayMirrored(column + step * k, row + step * i);
    }
    // The three order statistics of the sorted samples, selected in place.
    const int32_t low = RoundClamped(0.333 * n);
    const int32_t middle = RoundClamped(n / 2.0);
    const int32_t high = RoundClamped(0.667 * n);
    // The middle has to be selected first: it splits the samples so that the low one can be sought
    // only before it and the high one only after it. With 420 samples the places are 140, 210 and
    // 280.
    SelectAt(v.data(), 0, middle, n);
    SelectAt(v.data(), 0, low, middle);
    SelectAt(v.data(), middle + 1, high, n);
    background = v[middle];
    const double spread = (static_cast<double>(v[high]) - v[low]) * 0.5;
    // Normalised float data would drown in a noise floor of one unit.
    const bool normalised = image.FloatData && background <= 1.0 && spread <= 1.0;
    noise = spread + (normalised ? 0.00001 : 1.0);
}

// Walks the four diagonals at the core level and builds an odd diameter from the second shortest
// arm, so one long arm towards a neighbour star does not widen it. Arms of 2, 3, 3 and 15 steps
// become 3, 4, 4 and 21 pixels, and the aperture is 2 * 4 + 1 = 9. The limit of 15 steps keeps it
// at 43 or less.
int32_t StarApertureFromProfile(const TAImage& image, int32_t column, int32_t row, double background,
                                double noise)
{
    const double limit = CoreLimit(image, column, row, background, noise);
    std::array<int32_t, 4> arm = {
        ArmLength(image, column, row, 1, 1, limit, 15), ArmLength(image, column, row, -1, -1, limit, 15),
        ArmLength(image, column, row, 1, -1, limit, 15), ArmLength(image, column, row, -1, 1, limit, 15)};
    for (int32_t& a : arm)
        a = RoundClamped(a * 1.414);
    std::sort(arm.begin(), arm.end());
    return 2 * arm[1] + 1;
}

double RingNoise(const TAImage& image, int32_t column, int32_t row, int32_t inner, int32_t outer)
{
    // The ring is made at least 4 wide, then cut to the radius the buffer can hold. An inner
    // radius of 24 or more therefore leaves no pixels, and the smallest noise is returned.
    outer = std::min(std::max(outer, inner + 4), kRingNoiseMaxRadius);
    const int32_t x0 = std::max(column - outer, 2);
    // The margin keeps the right and lower neighbours read below inside the image.
    const int32_t x1 = std::min(column + outer, image.Width() - 3);
    const int32_t y0 = std::max(row - outer, 2);
    const int32_t y1 = std::min(row + outer, image.Height() - 3);
    const int64_t in2 = static_cast<int64_t>(inner) * inner;
    const int64_t out2 = static_cast<int64_t>(outer) * outer;
    std::array<float, kRingNoiseMaxValues> v;
    int32_t n = 0;
    for (int32_t y = y0; y <= y1; ++y) {
        for (int32_t x = x0; x <= x1; ++x) {
            const int64_t d2 =
                static_cast<int64_t>(x - column) * (x - column) + static_cast<int64_t>(y - row) * (y - row);
            if (d2 <= in2 || d2 > out2) continue;
            const double c = image.GetPixelGray(x, y);
            // A constant sky cancels out in this difference, so the ring needs no background
            // value: a pixel of 105 with neighbours 100 and 101 gives 210 - 201 = 9.
            v[n++] = static_cast<float>(
                std::fabs(2.0 * c - image.GetPixelGray(x + 1, y) - image.GetPixelGray(x, y + 1)));
        }
    }
    if (n < 2) return 0.001;
    // The middle third of the sorted values, selected in place.
    const int32_t first = RoundClamped(0.333 * n);
    const int32_t last = std::min(RoundClamped(0.666 * n), n - 1);
    SelectAt(v.data(), 0, first, n);
    // Place First is settled already, so only the part after it is searched. After this the values
    // from First to Last are the middle ones, though unsorted, which is enough for a sum.
    if (last > first) SelectAt(v.data(), first + 1, last, n);
    double sum = 0.0;
    for (int32_t i = first; i <= last; ++i)
        sum += v[i];
    const double result = 0.35 * sum / (last - first + 1);
    // The result is a divisor in CalcStar and must not be zero.
    return result >= 0.001 ? result : 0.001;
}

// Collects the pixels between two circles around the star and reduces them to a sky level and its
// spread. An aperture of 13 with gap 2 and ring 8 gives the radii 6 + 2 = 8 and 16; pixels at
// exactly the inner radius are left out, those at the outer one included.
void RingBackground(const TAImage& image, int32_t column, int32_t row, int32_t aperture, int32_t gap,
                    int32_t ring, bool iterative, double& background, double& spread)
{
    ring = std::max(ring, 1);
    const int32_t inner = aperture / 2 + gap;
    const int32_t outer = inner + ring;
    const int64_t in2 = static_cast<int64_t>(inner) * inner;
    const int64_t out2 = static_cast<int64_t>(outer) * outer;
    const int32_t rowStep = outer > kRingFullRowsRadius ? 2 : 1;
    std::vector<float> v;
    // The square around the ring, (2 * outer + 1) squared, is an upper bound for the samples, so
    // the vector does not grow during the scan.
    v.reserve(std::min<int64_t>(kRingBackgroundMaxSamples, 4 * out2 + 4 * outer + 1));
    // Mono rings inside the image read the plane directly.
    const TBWImage* direct = !image.IsColor() && column - outer >= 0 && row - outer >= 0 &&
                                     column + outer < image.Width() && row + outer < image.Height()
                                 ? image.Main.get()
                                 : nullptr;
    for (int32_t i = -outer; i <= outer && static_cast<int32_t>(v.size()) < kRingBackgroundMaxSamples; ++i) {
        // Row offsets count from the star, so the star's own row is among those kept.
        if (i % rowStep != 0) continue;
        for (int32_t k = -outer; k <= outer; ++k) {
            const int64_t d2 = static_cast<int64_t>(k) * k + static_cast<int64_t>(i) * i;
            if (d2 <= in2 || d2 > out2) continue;
            v.push_back(direct ? direct->GetPixelFast(column + k, row + i)
                               : image.GetPixelGrayMirrored(column + k, row + i));
            // Ends this row only; the size test in the outer loop then ends the scan.
            if (static_cast<int32_t>(v.size()) == kRingBackgroundMaxSamples) break;
        }
    }
    const int32_t n = static_cast<int32_t>(v.size());
    background = iterative ? RobustMeanTercile(v.data(), n, spread) : MedianAndSpread(v.data(), n, spread);
}

// Divides the signal by the root of signal plus the sky and extra variance over the area.
// Background and Variance are per pixel. Flux 1000, area 50, background 10, gain 2 and variance 30
// give 2000 / sqrt(2000 + 50 * 50) = 29.8. A flux that is zero, negative or NaN gives 0.
double ApertureSNR(double flux, double area, double background, double gain, double variance)
{
    if (!(flux > 0.0)) return 0.0;
    const double q = flux * gain + area * (background * gain + variance);
    if (!(q > 0.0)) return 0.0;
    return flux * gain / std::sqrt(q);
}

void TAImage::StarWidthsHV(int32_t column, int32_t row, double level, double& horizontal,
                           double& vertical) const
{
    // Kept as the answer for a pixel on or outside the border.
    horizontal = 0.5;
    vertical = 0.5;
    if (OnOuterRing(*this, column, row)) return;
    const double start = GetPixelGray(column, row) - level;
    const double half = start / 2.0;
    const auto walk = [&](int32_t dx, int32_t dy) {
        return HalfHeightWalk(*this, column, row, dx, dy, level, start, half);
    };
    horizontal = walk(1, 0) + walk(-1, 0);
    vertical = walk(0, 1) + walk(0, -1);
}

// Accepts a pixel only if it is the peak that FindPeakNear reports around it, stands K noise units
// above the sky with support from a neighbour, and has plausible widths. The steps run one after
// another and the first failure ends the test, so the sky estimate is made for actual peaks only.
bool TAImage::IsStarPeak(int32_t column, int32_t row, double minWidth, double maxWidth, double k) const
{
    const TPoint peak = FindPeakNear(column, row, 3, false);
    if (peak.x != column || peak.y != row) return false;
    double background, noise;
    LocalBackgroundAndNoise(*this, column, row, background, noise);
    const double t = background + k * noise;
    const auto below = [&](int32_t x, int32_t y) { return !(GetPixelGray(x, y) >= t); };
    if (below(column, row)) return false;
    // At least one neighbour in the row, and below one in the column, must also reach the
    // threshold. A single bright pixel fails here.
    if (below(column - 1, row) && below(column + 1, row)) return false;
    if (below(column, row - 1) && below(column, row + 1)) return false;
    double h, v;
    StarWidthsHV(column, row, background, h, v);
    if (h < minWidth || h > maxWidth || v < minWidth || v > maxWidth) return false;
    // One width may be up to about four times the other; the 0.1 keeps a zero height from dividing
    // by zero.
    const double ratio = (h + 0.1) / (v + 0.1);
    return ratio >= 0.25 && ratio <= 4.0;
}

// Shifts the position towards the middle of the bright core by comparing opposite diagonal arms,
// at most three times. The level comes from the starting pixel and stays fixed for all passes. If
// the down-right arm is 6 longer than the up-left one, the position moves 3 columns and 3 rows
// along that diagonal.
TPoint TAImage::RecentrePeak(int32_t column, int32_t row, double background, double noise) const
{
    const double limit = CoreLimit(*this, column, row, background, noise);
    for (int32_t pass = 0; pass < 3; ++pass) {
        // Rows grow downwards here: down-right is (+1, +1).
        const auto arm = [&](int32_t dx, int32_t dy) {
            return 1 + ArmLength(*this, column, row, dx, dy, limit, 14);
        };
        const int32_t a = arm(1, 1) - arm(-1, -1);
        const int32_t c = arm(1, -1) - arm(-1, 1);
        // A difference of one halves to zero and would move nothing, so the search is finished.
        if (std::abs(a) <= 1 && std::abs(c) <= 1) break;
        // Only the diagonal with the larger imbalance is corrected in a pass; the other gets its
        // turn after the arms are measured anew.
        if (std::abs(c) < std::abs(a)) {
            column += a / 2;
            row += a / 2;
        } else {
            column += c / 2;
            row -= c / 2;
        }
        column = ClampInt(column, 0, Width() - 1);
        row = ClampInt(row, 0, Height() - 1);
    }
    return {column, row};
}

TBWImage::TCentroid TAImage::WindowCentroid(int32_t column, int32_t row, int32_t aperture) const
{
    // Apertures below 5 use a 3 x 3 window and larger ones 5 x 5, which is all the buffer holds.
    const int32_t half = ClampInt((aperture - 1) / 2, 1, 2);
    std::array<float, 25> v;
    int32_t n = 0;
    double mean = 0.0;
    for (int32_t i = -half; i <= half; ++i)
        for (int32_t k = -half; k <= half; ++k) {
            v[n] = GetPixelGrayMirrored(column + k, row + i);
            mean += v[n++];
        }
    mean /= n;
    double sw = 0.0, sx = 0.0, sy = 0.0;
    n = 0;
    for (int32_t i = -half; i <= half; ++i)
        for (int32_t k = -half; k <= half; ++k) {
            // Weights are the excess over the window's mean; pixels below it, and NaN, are
            // skipped. A flat window has no weight at all and returns the pixel itself.
            const double w = v[n++] - mean;
            if (!(w >= 0.0)) continue;
            sw += w;
            sx += w * (column + k);
            sy += w * (row + i);
        }
    if (!(sw > 0.0)) return {static_cast<double>(column), static_cast<double>(row)};
    return {sx / sw, sy / sw};
}

TBWImage::TCentroid TAImage::CircleCentroid(int32_t column, int32_t row, double radius, double threshold,
                                            double& signal) const
{
    signal = 0.0;
    // Pixels outside the image read the threshold and weigh nothing: the
    // scan keeps to the image.
    const int32_t half = RoundClamped(radius + 0.01);
    // The sums are formed in 64 bits so that a far position cannot overflow. A circle wholly
    // outside the image gives an empty range and falls through to the given position.
    const int32_t x0 = std::max<int64_t>(static_cast<int64_t>(column) - half, 0);
    const int32_t x1 = std::min<int64_t>(static_cast<int64_t>(column) + half, Width() - 1);
    const int32_t y0 = std::max<int64_t>(static_cast<int64_t>(row) - half, 0);
    const int32_t y1 = std::min<int64_t>(static_cast<int64_t>(row) + half, Height() - 1);
    double sx = 0.0, sy = 0.0;
    for (int32_t y = y0; y <= y1; ++y) {
        for (int32_t x = x0; x <= x1; ++x) {
            const double dx = x - column;
            const double dy = y - row;
            if (!(std::sqrt(dx * dx + dy * dy) <= radius)) continue;
            const double w = GetPixelGray(x, y) - threshold;
            if (!(w >= 0.0)) continue;
            signal += w;
            sx += w * x;
            sy += w * y;
        }
    }
    if (!(signal > 0.0)) return {static_cast<double>(column), static_cast<double>(row)};
    return {sx / signal, sy / signal};
}

// Sums a disc with soft edges twice, the second time slightly wider, and interpolates between both
// sums to the exact area. For radius 5, e is 4.971 and the full-weight part ends at 4.471; a pixel
// at distance 5 weighs 0.471 in the first sum and 0.531 in the second.
void TAImage::ApertureSum(double x, double y, double radius, double background, double& area,
                          double& sum) const
{
    const double r = radius >= 1.0 ? radius : 1.0;
    // The effective radius and the second pass a little wider bracket the
    // true disc; the sum is read between them at the area pi r^2.
    const double e = r - 0.055 / r - 0.018;
    const double inner = e - 0.5;
    const int32_t x0 = RoundClamped(x - e - 1.0);
    const int32_t x1 = RoundClamped(x + e + 1.0);
    const int32_t y0 = RoundClamped(y - e - 1.0);
    const int32_t y1 = RoundClamped(y + e + 1.0);
    double area1 = 0.0, sum1 = 0.0, area2 = 0.0, sum2 = 0.0;
    for (int32_t py = y0; py <= y1; ++py) {
        for (int32_t px = x0; px <= x1; ++px) {
            const double d = std::sqrt(SqrFloat(px - x) + SqrFloat(py - y));
            if (!(d < e + 0.5)) continue;
            // Pixels beyond the border read as background, so they cancel out when the caller
            // subtracts background times area.
            const double v = GetPixelGrayOr(px, py, static_cast<float>(background));
            const double w1 = d <= inner ? 1.0 : 1.0 - (d - inner);
            const double d2 = d - 0.06;
            const double w2 = d2 <= inner ? 1.0 : 1.0 - (d2 - inner);
            area1 += w1;
            sum1 += w1 * v;
            area2 += w2;
            sum2 += w2 * v;
        }
    }
    area = ClampReal(std::numbers::pi * r * r, area1, area2);
    sum = MapRangeClamped(area1, area2, area, sum1, sum2);
}

double TAImage::ApertureSignal(double x, double y, double radius, double background, bool perPixel) const
{
    double area, sum;
    ApertureSum(x, y, radius, background, area, sum);
    // The lower limit is the area itself, so the signal per pixel does not fall below 1 and a
    // later division or logarithm has a positive value.
    const double signal = ClampReal(sum - background * area, area, 1e12);
    return perPixel ? signal / area : signal;
}

// The order matters: the position settles the aperture, the aperture places the background ring,
// and the background is needed for flux and shape. The star's X and Y are only read; the refined
// position goes into Xc and Yc.
void TAImage::CalcStar(TStarItem& star, bool measureBackground, bool iterative, bool recentre,
                       bool growAperture, double noiseVariance, double gain) const
{
    double lb, ln;
    LocalBackgroundAndNoise(*this, star.X, star.Y, lb, ln);
    TPoint at{star.X, star.Y};
    if (recentre) {
        at = RecentrePeak(star.X, star.Y, lb, ln);
        if (growAperture) {
            // The aperture can grow but not shrink here: the larger of the present and the
            // measured size is kept.
            const int32_t grown = StarApertureFromProfile(*this, at.x, at.y, lb, ln) + 1;
            star.Aperture = static_cast<uint8_t>(ClampInt(std::max<int32_t>(star.Aperture, grown), 0, 255));
        }
        const TBWImage::TCentroid window = WindowCentroid(at.x, at.y, star.Aperture);
        double signal;
        // The small window first finds the pixel on which the larger circle is centred. Its
        // threshold of two noise units above the sky keeps faint surroundings from pulling the
        // centre.
        const TBWImage::TCentroid circle = CircleCentroid(RoundClamped(window.X), RoundClamped(window.Y),
                                                          star.Aperture / 2.0, lb + 2.0 * ln, signal);
        star.Xc = static_cast<float>(circle.X);
        star.Yc = static_cast<float>(circle.Y);
    } else {
        star.Xc = static_cast<float>(at.x);
        star.Yc = static_cast<float>(at.y);
    }

    if (measureBackground) {
        double background, spread;
        RingBackground(*this, at.x, at.y, star.Aperture, star.Gap, star.Ring, iterative, background, spread);
        star.Background = static_cast<float>(background);
    } else if (star.Background == static_cast<float>(kStarNotGiven)) {
        throw EOrvetica("Calcstar - Undefined background value");
    }

    double area, sum;
    ApertureSum(star.Xc, star.Yc, star.Aperture / 2.0, star.Background, area, sum);
    star.GrossSum = sum;
    star.Flux = sum - static_cast<double>(star.Background) * area;
    star.SN = static_cast<float>(ApertureSNR(star.Flux, area, star.Background, gain, noiseVariance));
    // SN above uses the flux before this step, PSNR and the magnitude use it afterwards.
    if (!FloatData) RoundFloatInPlace(star.Flux);

    const int32_t inner = star.Aperture / 2 + star.Gap;
    const double ringNoise =
        RingNoise(*this, RoundClamped(star.Xc), RoundClamped(star.Yc), inner, inner + star.Ring);
    // The clamp keeps the logarithm defined and the result between 0 and 180; a flux of 500 over a
    // noise of 5 gives 40.
    star.PSNR = static_cast<float>(20.0 * std::log10(ClampReal(star.Flux / ringNoise, 1.0, 1e9)));

    double fwhm, roundness;
    // The shape is measured from the whole pixel, since the walks step from pixel to pixel, and
    // not from Xc and Yc.
    StarFwhmAndRoundness(*this, at.x, at.y, star.Background, fwhm, roundness);
    star.FWHM = static_cast<float>(fwhm);
    star.Roundness = static_cast<float>(roundness);

    if (HasWcs) {
        double ra, dec;
        PixelToSkyDeg(star.Xc, star.Yc, ra, dec);
        star.HasRADec = true;
        // Coordinates are kept to six decimals of a degree. Without a WCS these fields, HasRADec
        // included, stay as the caller left them.
        star.RA = std::nearbyint(ra * 1e6) / 1e6;
        star.Dec = std::nearbyint(dec * 1e6) / 1e6;
    }
    if (HasPhotometry) {
        star.HasMag = true;
        star.Mag = FluxToMagnitude(star.Flux);
    }
}

} // namespace ov
