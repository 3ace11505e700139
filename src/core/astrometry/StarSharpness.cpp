/*
 * Rates how sharp stars are and estimates the direction in which they are elongated. StarQuality
 * selects one of four scores: from the half-level width, from the flux-weighted diameter, or from
 * the share of light in a small aperture, taken at two sizes. The diameter score builds on the
 * width, which sets its measuring radius, and the scores can be reduced by the noise found around
 * the star. MeanStarQuality condenses an image to the median score of its stars, while the
 * position angles are averaged with care for the jump at 90 degrees.
 */
#include "astrometry/StarSharpness.h"

#include "base/ArrayMedians.h"
#include "base/ArraySorts.h"
#include "base/NumericHelpers.h"
#include "base/PlaneGeometry.h"
#include "base/SliderScales.h"
#include "base/image/TAImage.h"
#include "base/stars/StarMeasurement.h"
#include "base/stars/TStarList.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <vector>

namespace ov {

namespace {

constexpr int32_t kRingReach = 24;
// Makes a diagonal step about one pixel long, so widths along the diagonals compare directly with
// the horizontal and vertical ones.
constexpr double kDiagonalStep = 0.7071;

// 1.5 times the ring's deviation over the signal per pixel within 2.5
// pixels: what noise takes off a width or radius score.
double NoisePenalty(const TAImage& image, double x, double y, double background)
{
    // The inner radius of 4 keeps the star's core out of the noise estimate.
    const double deviation = RingMeanDeviation(image, RoundClamped(x), RoundClamped(y), 4);
    return 1.5 * deviation / image.ApertureSignal(x, y, 2.5, background, true);
}

double ScoreWithNoise(const TAImage& image, double x, double y, double background, double closeness, bool raw)
{
    if (raw) return 1.0 - closeness;
    // A closeness of 0.3 with a penalty of 0.05 gives 0.7 * 1.02 - 0.05 = 0.664. The factor 1.02
    // lets the sharpest star still reach 1 under a penalty of up to 0.02.
    return ClampReal((1.0 - closeness) * 1.02 - NoisePenalty(image, x, y, background), 0.0, 1.0);
}

// The eight-direction sub-pixel width at the background level.
double SubPixelWidth(const TAImage& image, double x, double y, double background)
{
    double w1, w2;
    image.StarWidthsSubPixel(x, y, background, true, w1, w2);
    return w1;
}

} // namespace

// Mean absolute deviation of the grey values in a square of 49 by 49 pixels around the star,
// without the disc of radius Inner; a negative Inner leaves nothing out. The result is at least
// 0.001, also when no pixel qualifies.
double RingMeanDeviation(const TAImage& image, int32_t column, int32_t row, int32_t inner)
{
    const int32_t x0 = std::max(column - kRingReach, 1);
    const int32_t x1 = std::min(column + kRingReach, image.Width() - 3);
    const int32_t y0 = std::max(row - kRingReach, 1);
    const int32_t y1 = std::min(row + kRingReach, image.Height() - 3);
    const int64_t in2 = static_cast<int64_t>(inner) * inner;
    std::array<float, (2 * kRingReach + 1) * (2 * kRingReach + 1)> v;
    int32_t n = 0;
    for (int32_t y = y0; y <= y1; ++y)
        for (int32_t x = x0; x <= x1; ++x) {
            const int64_t d2 =
                static_cast<int64_t>(x - column) * (x - column) + static_cast<int64_t>(y - row) * (y - row);
            if (inner < 0 || d2 > in2) v[n++] = image.GetPixelGray(x, y);
        }
    if (n == 0) return 0.001;
    SortSingles(v.data(), n);
    // Trims about a tenth at each end, so that neighbouring stars and dead pixels hardly count.
    // 100 values keep indexes 10 to 90, 81 in all; a single value keeps itself, so the count is
    // never 0.
    const int32_t first = n / 10;
    const int32_t last = std::min(9 * n / 10, n - 1);
    const int32_t count = last - first + 1;
    double mean = 0.0;
    for (int32_t i = first; i <= last; ++i)
        mean += v[i];
    mean /= count;
    double deviation = 0.0;
    for (int32_t i = first; i <= last; ++i)
        deviation += std::fabs(v[i] - mean);
    deviation /= count;
    return deviation >= 0.001 ? deviation : 0.001;
}

// Needs 3 to 50 stars; otherwise Score is 0 and Stars stays untouched. With enough stars the list
// is copied even if the median is 0 and the result false.
bool MeanStarQuality(const TAImage& image, TStarList* stars, int32_t kind, double& score)
{
    score = 0.0;
    const std::unique_ptr<TStarList> found = image.FindMeasuredStars(10, false);
    const int32_t n = found->Count();
    if (n < 3 || n > 50) return false;
    std::vector<float> scores(n);
    for (int32_t i = 0; i < n; ++i) {
        const TStarItem& s = *found->GetItem(i);
        // The last argument means the raw score for kinds 0 and 1, but the lower noise deduction
        // for kinds 2 and 3.
        scores[i] = static_cast<float>(image.StarQuality(s.Xc, s.Yc, s.Background, kind, true));
    }
    score = MedianBySort(scores.data(), n);
    if (stars != nullptr) found->CopyTo(*stars);
    return score > 0.0;
}

// Averages four interpolated values a quarter pixel off the point in both axes, which smooths the
// profile the width walks follow.
float TAImage::SuperSample(double x, double y) const
{
    const float x0 = static_cast<float>(x - 0.25), x1 = static_cast<float>(x + 0.25);
    const float y0 = static_cast<float>(y - 0.25), y1 = static_cast<float>(y + 0.25);
    return (GetBilinearGray(x0, y0) + GetBilinearGray(x1, y0) + GetBilinearGray(x0, y1) +
            GetBilinearGray(x1, y1)) /
           4.0f;
}

void TAImage::StarWidthsSubPixel(double x, double y, double level, bool eight, double& width1,
                                 double& width2) const
{
    width1 = 0.5;
    width2 = 0.5;
    // A centre closer than a pixel to the edge, or NaN, leaves both widths at 0.5.
    if (!(x >= 1.0 && y >= 1.0 && x <= Width() - 2 && y <= Height() - 2)) return;
    const auto sample = [&](double px, double py) {
        return eight ? SuperSample(px, py) : GetBilinearGray(static_cast<float>(px), static_cast<float>(py));
    };
    const double start = sample(x, y) - level;
    const double half = start / 2.0;
    // A walk that passes the edge or makes 100 steps without falling below
    // half adds no fraction.
    const auto walk = [&](double dx, double dy) {
        double previous = start;
        for (int32_t j = 1; j <= 100; ++j) {
            const double px = x + j * dx;
            const double py = y + j * dy;
            if (px < 0.0 || py < 0.0 || px > Width() - 1 || py > Height() - 1) return j - 1.0;
            const double v = sample(px, py) - level;
            // With a centre signal of 100 and samples of 80 and 40, the walk ends at step 2: one
            // whole step plus the fraction at which 50 lies between 80 and 40.
            if (!(v >= half)) return (j - 1) + HalfLevelFraction(previous, v, half);
            previous = v;
        }
        return 100.0;
    };
    const double horizontal = walk(1.0, 0.0) + walk(-1.0, 0.0);
    const double vertical = walk(0.0, 1.0) + walk(0.0, -1.0);
    if (!eight) {
        width1 = horizontal;
        width2 = vertical;
        return;
    }
    const double s = kDiagonalStep;
    std::array<double, 4> w = {horizontal, vertical, walk(s, s) + walk(-s, -s), walk(-s, s) + walk(s, -s)};
    std::sort(w.begin(), w.end());
    // Averaging the middle two drops the narrowest and the widest direction, so a neighbour on one
    // line does not spoil the width: 3, 4, 5 and 9 give 4.5.
    width1 = width2 = (w[1] + w[2]) / 2.0;
}

double TAImage::StarMeanDiameter(double x, double y, double background, double radius) const
{
    // Rounding the centre can shift it by half a pixel and the weights reach half a pixel past
    // Radius; the extra 1.01 covers both.
    const int32_t reach = RoundClamped(radius + 1.01);
    const int32_t cx = RoundClamped(x);
    const int32_t cy = RoundClamped(y);
    // Computed in 64 bits because a clamped centre may sit at the limit of 32 bits.
    const int32_t x0 = std::max<int64_t>(static_cast<int64_t>(cx) - reach, 0);
    const int32_t x1 = std::min<int64_t>(static_cast<int64_t>(cx) + reach, Width() - 1);
    const int32_t y0 = std::max<int64_t>(static_cast<int64_t>(cy) - reach, 0);
    const int32_t y1 = std::min<int64_t>(static_cast<int64_t>(cy) + reach, Height() - 1);
    const double full = radius - 0.5;
    double sw = 0.0, swd = 0.0;
    for (int32_t py = y0; py <= y1; ++py) {
        for (int32_t px = x0; px <= x1; ++px) {
            const double d = std::sqrt(SqrFloat(px - x) + SqrFloat(py - y));
            if (!(d <= radius + 0.5)) continue;
            const double v = GetPixelGray(px, py);
            if (!(v >= background)) continue;
            // The rim fades out over one pixel, so the result does not jump as the centre moves:
            // for a radius of 3, a distance of 2.8 weighs 0.7 and 3.5 weighs 0.
            const double weight = d <= full ? 1.0 : 1.0 - (d - full);
            const double w = (v - background) * weight;
            sw += w;
            swd += w * d;
        }
    }
    // No light above the background counts as a very wide star, beyond the 16 that ends the scale
    // in StarQualityByRadius.
    if (!(sw > 0.0)) return 20.0;
    return 2.0 * swd / sw;
}

double TAImage::StarQualityByWidth(double x, double y, double background, bool raw) const
{
    const double s = SubPixelWidth(*this, x, y, background);
    return ScoreWithNoise(*this, x, y, background, MapRangeClamped(1.5, 16.0, s, 0.0, 1.0), raw);
}

double TAImage::StarQualityByRadius(double x, double y, double background, bool raw) const
{
    const double s = SubPixelWidth(*this, x, y, background);
    // The radius follows the star so that its wings are included but little sky: a width of 4
    // gives 4.25, while a width of 2 gives 2.75 and is raised to 3.
    const double r = std::max(0.75 * s + 1.25, 3.0);
    const double d = StarMeanDiameter(x, y, background, r);
    return ScoreWithNoise(*this, x, y, background, MapRangeClamped(2.5, 16.0, d, 0.0, 1.0), raw);
}

double TAImage::StarQualityByConcentration(double x, double y, double background, bool wide,
                                           bool lowNoise) const
{
    // The wide variant enlarges both apertures to radii 2.5 and about 4.17 and moves the noise
    // ring out to 6.
    const double q = wide ? 5.0 / 3.0 : 1.0;
    const double e = ApertureSignal(x, y, 1.5 * q, background, false);
    const double f = ApertureSignal(x, y, 2.5 * q, background, false);
    const double l = RingMeanDeviation(*this, RoundClamped(x), RoundClamped(y), TruncSafe(4.0 * q));
    const double m = lowNoise ? 2.5 : 11.5;
    // Without noise, an inner share of 0.7 scores (0.7 - 0.1) * 1.12 = 0.672, and a share of about
    // 0.99 reaches 1. The noise deduction is taken from the inner signal before the division.
    return ClampReal(((e - l * m * q) / f - 0.1) * 1.12, 0.0, 1.0);
}

double TAImage::StarQuality(double x, double y, double background, int32_t kind, bool flag) const
{
    switch (kind) {
    case 0:
        return StarQualityByWidth(x, y, background, flag);
    case 1:
        return StarQualityByRadius(x, y, background, flag);
    case 2:
        return StarQualityByConcentration(x, y, background, true, flag);
    case 3:
        return StarQualityByConcentration(x, y, background, false, flag);
    default:
        return 0.0;
    }
}

double TBWImage::StarPositionAngle(double x, double y, double fwhm) const
{
    // Samples just outside the half-width, where an elongated star is still bright along its long
    // axis only: a FWHM of 4 gives 2.75 pixels.
    const double e = (fwhm / 2.0 + 0.5) * 1.1;
    double best = -std::numeric_limits<double>::infinity();
    int32_t bestAngle = -85;
    // Both ends of the axis are summed, so half a turn suffices and -90 would repeat 90. On equal
    // sums the first angle stays.
    for (int32_t a = -85; a <= 90; a += 5) {
        const double rad = a * std::numbers::pi / 180.0;
        const double dx = e * std::cos(rad);
        const double dy = e * std::sin(rad);
        const double sum =
            static_cast<double>(GetBilinear(static_cast<float>(x + dx), static_cast<float>(y + dy))) +
            GetBilinear(static_cast<float>(x - dx), static_cast<float>(y - dy));
        if (sum > best) {
            best = sum;
            bestAngle = a;
        }
    }
    return bestAngle;
}

double MeanPositionAngle(std::span<const double> angles, bool vote)
{
    const int32_t n = static_cast<int32_t>(angles.size());
    if (n == 0) return 0.0;
    int32_t steep = 0;
    double sum = 0.0, sumAbs = 0.0;
    for (const double a : angles) {
        if (std::fabs(a) > 45.0) ++steep;
        sum += a;
        sumAbs += std::fabs(a);
    }
    // The plain mean holds until more than half of the angles are steep: of three, one steep angle
    // still passes, two do not.
    if (steep <= n / 2) return sum / n;
    // Near +-90 a plain mean of 88 and -88 would say 0: average the sizes and
    // let the angles vote for the sign (a tie keeps it positive).
    const double d = sumAbs / n;
    // Without a vote the caller gets only the size of the angle, never a negative one.
    if (!vote) return d;
    int32_t total = 0;
    const int32_t voters = std::min(n, 1001);
    // For 88, -88 and 87, d is about 87.7; two votes against one keep it positive.
    for (int32_t i = 0; i < voters; ++i)
        total += AngleDiffDeg(angles[i], d) < AngleDiffDeg(angles[i], -d) ? 1 : -1;
    return total < 0 ? -d : d;
}

double TBWImage::MeanStarPositionAngle(const TStarList& list, bool vote) const
{
    std::vector<double> angles;
    angles.reserve(list.Count());
    for (const TStarItem& s : list.Items())
        angles.push_back(StarPositionAngle(s.Xc, s.Yc, s.FWHM));
    // An empty list yields 0, which cannot be told from a true mean of 0.
    return MeanPositionAngle(angles, vote);
}

} // namespace ov
