/*
 * Locates six bright spikes around a star and rates how evenly they are spaced.
 * AnalyzeDiffractionSpikes samples a circle around the centroid, takes six maxima, moves the
 * centre to their mean and repeats once. The points are then put on the circle, sorted by angle
 * and split into two groups of three, and the result compares the spacings inside the groups. The
 * found points are also drawn into the plane, so the call changes the image. A result of 0 means
 * that there were no samples or that the points do not form two tight groups.
 */
#include "base/image/LocalMeasures.h"
#include "base/image/TBWImage.h"
#include "vcl/Rounding.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace ov {

namespace {

constexpr int32_t kCircleLast = 5000;
constexpr int32_t kSpikes = 6;
// Samples on each side of a found spike cleared before the next search.
constexpr int32_t kSpikeClear = 6;
constexpr double kCentroidRadius = 2.0;
// A group side may be at most this part of the gap between the groups.
constexpr double kGroupRatio = 0.33;

double Dist(double x1, double y1, double x2, double y2)
{
    return std::sqrt((x1 - x2) * (x1 - x2) + (y1 - y2) * (y1 - y2));
}

} // namespace

// Four bilinear reads half a pixel off the centre make a 2 x 2 pixel sum that can sit at a
// fractional position.
float TBWImage::Sum2x2At(float x, float y) const
{
    return GetBilinear(x - 0.5f, y - 0.5f) + GetBilinear(x + 0.5f, y - 0.5f) +
           GetBilinear(x - 0.5f, y + 0.5f) + GetBilinear(x + 0.5f, y + 0.5f);
}

int32_t TBWImage::SampleCircle(double cx, double cy, double r, float* values, int32_t last) const
{
    // Two samples per pixel of circumference: r = 100 gives 1257. From a radius of about 398 the
    // 5001 values of the caller's buffer are the limit and the samples lie further apart.
    const int32_t n = std::min(last + 1, RoundClamped(4.0 * std::numbers::pi * r));
    for (int32_t i = 0; i < n; ++i) {
        const double a = 2.0 * std::numbers::pi * i / n;
        values[i] =
            Sum2x2At(static_cast<float>(r * std::cos(a) + cx), static_cast<float>(r * std::sin(a) + cy));
    }
    return std::max(n, 0);
}

// Needs room for six values in xs and ys, and leaves both untouched when the circle has no
// samples. Each maximum is refined by a centroid on the plane, so the points may lie slightly off
// the circle.
void TBWImage::FindSixSpikes(double cx, double cy, double r, double* xs, double* ys)
{
    const double bg = EstimateBackground();
    std::array<float, kCircleLast + 1> samples{};
    const int32_t n = SampleCircle(cx, cy, r, samples.data(), kCircleLast);
    if (n == 0) return;
    for (int32_t k = 0; k < kSpikes; ++k) {
        // Searched over the samples only: the unused zero tail would win over
        // data below zero and give six times the same direction.
        const int32_t f =
            static_cast<int32_t>(std::max_element(samples.begin(), samples.begin() + n) - samples.begin());
        const double a = 2.0 * std::numbers::pi * f / n;
        SignalCentroid(r * std::cos(a) + cx, r * std::sin(a) + cy, kCentroidRadius, bg, xs[k], ys[k]);
        // The circle closes on itself, and % keeps the sign of a negative index, hence the added
        // n: with n = 1257, f = 2 and j = -6 the index is 1253.
        for (int32_t j = -kSpikeClear; j <= kSpikeClear; ++j)
            samples[((f + j) % n + n) % n] = 0.0f;
    }
}

// Sorts the points by ascending atan2 angle, from -pi to pi. The parameter last is the index of
// the last point, not the count.
void SortByAngleAbout(double cx, double cy, double* xs, double* ys, int32_t last)
{
    for (int32_t i = 0; i < last; ++i) {
        for (int32_t j = i + 1; j <= last; ++j) {
            if (std::atan2(ys[j] - cy, xs[j] - cx) < std::atan2(ys[i] - cy, xs[i] - cx)) {
                std::swap(xs[i], xs[j]);
                std::swap(ys[i], ys[j]);
            }
        }
    }
}

double TBWImage::AnalyzeDiffractionSpikes(double frac, double* xs, double* ys)
{
    const double bg = EstimateBackground();
    const TCentroid c0 = Centroid(bg);
    double cx = c0.X, cy = c0.Y;
    // Half the mean side times frac: 1000 x 800 pixels with frac 0.5 give a radius of 225.
    const double r = (Width + Height) * 0.5 * frac / 2.0;
    // A circle without samples has no spikes (and would divide by zero).
    if (RoundClamped(4.0 * std::numbers::pi * r) <= 0) return 0.0;
    std::array<double, kSpikes> px{}, py{};
    // The first round circles the centroid, the second the mean of the six points found by the
    // first.
    for (int32_t round = 0; round < 2; ++round) {
        FindSixSpikes(cx, cy, r, px.data(), py.data());
        cx = 0.0;
        cy = 0.0;
        for (int32_t k = 0; k < kSpikes; ++k) {
            cx += px[k] / kSpikes;
            cy += py[k] / kSpikes;
        }
    }
    for (int32_t k = 0; k < kSpikes; ++k) {
        const double d = Dist(px[k], py[k], cx, cy);
        // A point on the centre has no direction to scale along and stays where it is.
        if (d == 0.0) continue;
        px[k] = (px[k] - cx) / d * r + cx;
        py[k] = (py[k] - cy) / d * r + cy;
    }
    SortByAngleAbout(cx, cy, px.data(), py.data(), kSpikes - 1);
    // The start of the tightest run of three.
    int32_t first = 0;
    double best = 0.0;
    // Starts 0 to 3 are enough: the runs that wrap, from 4 and 5, are the other halves of the
    // splits starting at 1 and 2. The added i favours the earlier start when runs are nearly
    // equally tight.
    for (int32_t i = 0; i <= 3; ++i) {
        const double score =
            Dist(px[i], py[i], px[i + 1], py[i + 1]) + Dist(px[i], py[i], px[i + 2], py[i + 2]) + i;
        if (i == 0 || score < best) {
            best = score;
            first = i;
        }
    }
    // Rotates the order so that the tightest run takes places 0 to 2 and the other group 3 to 5.
    // The marks come after all measuring, with values from 3000 down to 500 in that order.
    for (int32_t j = 0; j < kSpikes; ++j) {
        xs[j] = px[(j + first) % kSpikes];
        ys[j] = py[(j + first) % kSpikes];
        SplatBilinear(static_cast<float>(xs[j]), static_cast<float>(ys[j]),
                      static_cast<float>(3000 - 500 * j));
    }
    std::array<double, kSpikes> side{};
    // Side j joins point j to the next one, so sides 2 and 5 are the gaps between the groups. A
    // gap of 100 allows sides of up to 33.
    for (int32_t j = 0; j < kSpikes; ++j)
        side[j] = Dist(xs[j], ys[j], xs[(j + 1) % kSpikes], ys[(j + 1) % kSpikes]);
    for (const double gap : {side[2], side[5]})
        for (const int32_t j : {0, 1, 3, 4})
            if (kGroupRatio * gap < side[j]) return 0.0;
    // Compares the two sides next to gap 2 with the two next to gap 5; 0.1 keeps the divisor above
    // zero. Sides 0, 1, 3 and 4 of 20, 24, 25 and 21 give 49.1 / 41.1, which is inverted to about
    // 0.84; 1 is perfectly even.
    const double q = (side[1] + side[3] + 0.1) / (side[4] + side[0] + 0.1);
    return q <= 1.0 ? q : 1.0 / q;
}

} // namespace ov
