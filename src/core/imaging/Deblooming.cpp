/*
 * Removes the bright trails that saturated stars leave along a sensor's columns or rows. One way
 * works on single pixels, replacing saturated ones and their close company by darker neighbours.
 * The other goes through a star list: for each star it finds the centre, measures a radial profile
 * beside the trail, walks the trail both ways repairing line after line, and finally rebuilds the
 * star's disc. Pixels are read from the source and written to the destination, which must already
 * hold the picture because untouched pixels are not written; copyFirst provides for that.
 * TLineView swaps the axes so that one set of code serves both trail directions.
 */
#include "imaging/Deblooming.h"

#include "base/ArrayMedians.h"
#include "base/ArrayScans.h"
#include "base/NumericHelpers.h"
#include "base/Random.h"
#include "base/image/LocalMeasures.h"
#include "base/image/PlaneStatistics.h"
#include "base/image/TAImage.h"
#include "base/stars/TStarItem.h"
#include "base/stars/TStarList.h"
#include "imaging/OperationFrame.h"
#include "imaging/StarSky.h"
#include "vcl/Rounding.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace ov {

namespace {

constexpr int32_t kDebloomSamples = 10000;
constexpr int32_t kDebloomMinSamples = 50;
constexpr int32_t kDebloomProfileLast = 50;
constexpr int32_t kDebloomMinRadius = 3;
constexpr int32_t kDebloomMaxRadius = 48;
constexpr int32_t kDebloomRefinements = 3;
constexpr float kDebloomNoiseFactor = 0.95f;

// The four neighbours of (X, Y), read mirrored, in ascending order.
std::array<float, 4> SortedNeighbours(const TBWImage& s, int32_t x, int32_t y)
{
    // Mirrored reads give border pixels four neighbours too.
    std::array<float, 4> q = {s.GetPixelMirrored(x + 1, y), s.GetPixelMirrored(x - 1, y),
                              s.GetPixelMirrored(x, y + 1), s.GetPixelMirrored(x, y - 1)};
    std::sort(q.begin(), q.end());
    return q;
}

void DebloomPlane(TBWImage& dest, const TBWImage& source, double level)
{
    std::vector<float> samples(kDebloomSamples);
    const int32_t n = source.SampleValues(samples, true);
    if (n < kDebloomMinSamples) return;
    // The samples are used as a sorted list, so with n = 10000 the elements 9500 and 9990 mark the
    // 95 % and 99.9 % points. The second stands in for the saturation level when none is given.
    const float bright = samples[static_cast<size_t>(0.95 * n)];
    const float saturated = level > 0.0 ? static_cast<float>(level) : samples[static_cast<size_t>(0.999 * n)];
    for (int32_t y = 0; y < source.Height; ++y) {
        for (int32_t x = 0; x < source.Width; ++x) {
            const float v = source.GetPixelFast(x, y);
            // Skipped pixels keep what the destination holds, and since neighbours come from the
            // source, the result does not depend on the scan order.
            if (v < bright) continue;
            const std::array<float, 4> q = SortedNeighbours(source, x, y);
            // On a trail the two darkest neighbours usually lie beside it. With neighbours 200,
            // 300, 60000 and 60000 and a bright limit of 1000 the pixel becomes 300; if the second
            // is bright as well, the darkest is taken. The other branch treats unsaturated pixels
            // next to a trail, but asks for a second saturated pixel nearby, so that a single hot
            // neighbour does not change them.
            if (v >= saturated) {
                *dest.PixelPtr(x, y) = q[1] >= bright ? q[0] : q[1];
            } else if (q[3] >= saturated &&
                       (q[2] >= saturated || source.GetPixelMirrored(x + 2, y) >= saturated ||
                        source.GetPixelMirrored(x - 2, y) >= saturated ||
                        source.GetPixelMirrored(x, y + 2) >= saturated ||
                        source.GetPixelMirrored(x, y - 2) >= saturated)) {
                *dest.PixelPtr(x, y) = q[1] >= saturated ? q[0] : q[1];
            }
        }
    }
    dest.MaskBlend(source);
}

// The run of pixels at or above Level on Line through U, which first moves
// to the brightest of U - 1, U, U + 1 (U kept on the line). A line whose
// brightest pixel there is below Level gives the one-pixel run at it.
struct TSaturatedRun
{
    // Start and End both belong to the run, so End - Start is one less than its number of pixels.
    int32_t Start;
    int32_t End;
    int32_t U;
    bool Saturated;
};

TSaturatedRun SaturatedRun(const TLineView& view, int32_t line, int32_t u, float level)
{
    const int32_t n = view.Length();
    // The position comes from the previous line or from the star, and the step to the brightest
    // neighbour lets the run follow a trail that leans by up to a pixel per line.
    u = std::clamp(u, 0, n - 1);
    int32_t best = u;
    if (u > 0 && view.Get(u - 1, line) > view.Get(best, line)) best = u - 1;
    if (u < n - 1 && view.Get(u + 1, line) > view.Get(best, line)) best = u + 1;
    if (view.Get(best, line) < level) return {best, best, best, false};
    int32_t start = best;
    int32_t end = best;
    while (start > 0 && view.Get(start - 1, line) >= level)
        --start;
    while (end < n - 1 && view.Get(end + 1, line) >= level)
        ++end;
    return {start, end, best, true};
}

// 1 - (smaller / larger) towards the larger count.
double BalanceMove(int32_t plus, int32_t minus)
{
    // Counts of 20 and 15 give a move of 0.25. The caller starts both counts at 1, so the divisor
    // is never 0 and the move stays below one pixel.
    if (plus > minus) return 1.0 - static_cast<double>(minus) / plus;
    if (minus > plus) return -(1.0 - static_cast<double>(plus) / minus);
    return 0.0;
}

// One star of one plane: its trail, walked from the star in both directions,
// and its disc.
class TStarDebloom
{
public:
    // Keeps references to the plane and the view, so both must outlive the object.
    TStarDebloom(TBWImage& dest, const TLineView& source, float level, int32_t line)
        : dest_(dest), source_(source), level_(level), line_(line)
    {
    }

    void Run(int32_t u)
    {
        const TSaturatedRun first = SaturatedRun(source_, line_, u, level_);
        const int32_t width = first.End - first.Start;
        // A width of 10 gives a radius of 16 + 2 = 18. The upper limit of 48 stays below the last
        // profile entry at 50, so lookups within the radius stay inside the table.
        radius_ = std::clamp(RoundClamped(width * 1.6) + 2, kDebloomMinRadius, kDebloomMaxRadius);
        p_ = (first.Start + first.End) / 2.0;
        q_ = line_;
        // The comparison starts just outside the saturated run, where brightness still varies with
        // distance. For a very wide run that start lies beyond the radius, the loops are empty and
        // the centre stays.
        for (int32_t i = 0; i < kDebloomRefinements; ++i)
            CentreByBalance(source_, p_, q_, width / 2 + 1, radius_);
        // The profile needs the refined centre, and both the walk and the disc need the profile.
        // The downward walk includes the star's own line, so the upward one begins a line later
        // and no line is repaired twice. The disc comes last because it blends with the repaired
        // pixels.
        MeasureProfile();
        Walk(first.U, line_ + 1, 1);
        Walk(first.U, line_, -1);
        RefillDisc();
    }

private:
    void MeasureProfile()
    {
        // Eleven angles with two opposite points each fill the 22 places.
        std::array<float, 22> values;
        for (int32_t k = 0; k <= kDebloomProfileLast; ++k) {
            int32_t n = 0;
            // The angles stay within 60 degrees of the line's direction, and the opposite points
            // mirror them, so the samples keep away from the trail, which runs across the lines.
            for (int32_t degrees = -40; degrees <= 60; degrees += 10) {
                const double a = degrees * std::numbers::pi / 180.0;
                const double du = k * std::cos(a);
                const double dv = k * std::sin(a);
                values[n++] = source_.Bilinear(p_ + du, q_ + dv);
                values[n++] = source_.Bilinear(p_ - du, q_ - dv);
            }
            double spread = 0.0;
            // A robust mean keeps neighbouring stars and leftover trail pixels from distorting the
            // profile; the spread is not used.
            profile_[k] = static_cast<float>(RobustMeanTercile(values.data(), n, spread));
        }
    }

    float ProfileAt(double r) const { return InterpolateArray(profile_.data(), kDebloomProfileLast, r); }

    // The lines from First on in direction Step until one is not saturated
    // (that one repaired too) or the plane ends.
    void Walk(int32_t u, int32_t first, int32_t step)
    {
        for (int32_t line = first; line >= 0 && line < source_.Lines(); line += step) {
            const TSaturatedRun run = SaturatedRun(source_, line, u, level_);
            // Handing the found position on to the next line is what keeps the walk on the trail.
            u = run.U;
            // Repairing before the test gives the first unsaturated line a fill too, which softens
            // the trail's end.
            RepairLine(run, line);
            if (!run.Saturated) return;
        }
    }

    void RepairLine(const TSaturatedRun& run, int32_t line)
    {
        const TBWImage& plane = source_.Plane();
        const int32_t width = run.End - run.Start;
        const float sigma = PlaneLocalNoiseAt(plane, source_.X(run.U, line), source_.Y(run.U, line),
                                              width / 2 + 1, width + 10);
        // Near the star the sky is sampled with a small box, as brightness changes quickly there;
        // further out a larger one steadies the median.
        const int32_t box = std::abs(line - line_) < 2 * radius_ ? 3 : 5;
        const float left =
            PlaneMedianAt(plane, source_.X(run.Start - 3, line), source_.Y(run.Start - 3, line), box);
        const float right =
            PlaneMedianAt(plane, source_.X(run.End + 3, line), source_.Y(run.End + 3, line), box);
        // The fill reaches one pixel past the run on both sides to cover its edges.
        for (int32_t j = run.Start - 1; j <= run.End + 1; ++j) {
            // The left weight falls from 1 to 0 across the fill: for a run from 10 to 14 it is 6/6
            // at 9, 1/6 at 14 and 0 at 15. The noise added to this ramp keeps the repair from
            // standing out as a smooth stripe.
            const double f = j <= run.End ? static_cast<double>(run.End - j + 1) / (width + 2) : 0.0;
            float p = static_cast<float>(left * f + right * (1.0 - f)) +
                      RandomGaussApprox(kDebloomNoiseFactor * sigma);
            const double m = HypotFloat(j - p_, line - q_);
            if (m < radius_) {
                float q = ProfileAt(m);
                // Over the outer tenth of the radius the profile fades into the sky fill, so no
                // ring appears; at 0.95 of the radius both count half.
                if (m > 0.9 * radius_) {
                    const float t = static_cast<float>((m / radius_ - 0.9) / 0.1);
                    q = p * t + q * (1.0f - t);
                }
                // The larger value wins, so the star's profile can lift the fill but never darken
                // it.
                p = std::max(p, q);
            }
            dest_.SetPixel(source_.X(j, line), source_.Y(j, line), p);
        }
    }

    void RefillDisc()
    {
        const int32_t ua = static_cast<int32_t>(std::floor(p_ - radius_));
        const int32_t va = static_cast<int32_t>(std::floor(q_ - radius_));
        for (int32_t v = va; v <= va + 2 * radius_ + 1; ++v) {
            for (int32_t u = ua; u <= ua + 2 * radius_ + 1; ++u) {
                const int32_t x = source_.X(u, v);
                const int32_t y = source_.Y(u, v);
                // The disc may reach over the plane's edge, and PixelPtr is used directly below,
                // so outside positions must be left out first.
                if (x < 0 || y < 0 || x >= dest_.Width || y >= dest_.Height) continue;
                const double g = HypotFloat(u - p_, v - q_);
                if (g > radius_) continue;
                // Up to 0.8 of the radius the profile replaces the pixel entirely; from there the
                // repaired pixel gains weight, reaching half at 0.9 and all of it at the rim.
                const float t = g > 0.8 * radius_ ? static_cast<float>((g / radius_ - 0.8) / 0.2) : 0.0f;
                float* pixel = dest_.PixelPtr(x, y);
                *pixel = *pixel * t + ProfileAt(g) * (1.0f - t);
            }
        }
    }

    TBWImage& dest_;
    const TLineView& source_;
    float level_;
    int32_t line_;
    int32_t radius_ = kDebloomMinRadius;
    double p_ = 0.0;
    double q_ = 0.0;
    // The index is the distance from the centre in whole pixels; values between are interpolated.
    std::array<float, kDebloomProfileLast + 1> profile_{};
};

// One star at (U, Line) in line coordinates with its saturation level.
void DebloomStar(TBWImage& dest, const TLineView& source, float level, int32_t u, int32_t line)
{
    TStarDebloom(dest, source, level, line).Run(u);
}

void DebloomStarsPlane(TBWImage& dest, const TBWImage& source, const TStarList& list, double level,
                       bool vertical)
{
    // For vertical trails a line is an image row and u is x; otherwise a line is a column and u is
    // y. The choice of u and line for each star below must match this.
    const TLineView view(source, !vertical);
    const float median = SamplePercentileRange(source, 0.2, 0.5).Hi;
    for (const TStarItem& star : list.Items()) {
        int32_t x = 0;
        int32_t y = 0;
        StarPixel(star, x, y);
        if (x < 0 || y < 0 || x >= source.Width || y >= source.Height) continue;
        // Without a given level, the star's own pixel value serves as its saturation level.
        const float starLevel = level > 0.0 ? static_cast<float>(level) : source.GetPixelFast(x, y);
        // A level below the plane's median would make much of the background count as saturated,
        // and the runs would spread across the sky.
        if (starLevel < median) continue;
        const int32_t u = vertical ? x : y;
        const int32_t line = vertical ? y : x;
        DebloomStar(dest, view, starLevel, u, line);
    }
    dest.MaskBlend(source);
}

// Dest first takes Source's pixels when asked; the run then reads Source.
void CopyFirstIfAsked(TAImage& dest, const TAImage* source, bool copyFirst)
{
    if (copyFirst && source != nullptr && source != &dest) source->CopyPixelsTo(dest);
}

} // namespace

float TLineView::Bilinear(double u, double v) const
{
    const double x = swap_ ? v : u;
    const double y = swap_ ? u : v;
    return plane_.GetBilinearClamped(static_cast<float>(x), static_cast<float>(y));
}

void CentreByBalance(const TLineView& view, double& p, double& q, int32_t a, int32_t b)
{
    int32_t plus = 1;
    int32_t minus = 1;
    for (int32_t i = a; i <= b; ++i) {
        const float g = view.Bilinear(p + i, q);
        const float l = view.Bilinear(p - i, q);
        const float gi = view.Bilinear(p + i - 1, q);
        const float li = view.Bilinear(p - i + 1, q);
        // A side scores only if it is brighter than the opposite point and also than the mean of
        // that point and its inner neighbour. Smaller differences count for both sides and so pull
        // the ratio towards balance.
        if (g > l && g > (l + li) / 2.0f) {
            ++plus;
        } else if (l > g && l > (g + gi) / 2.0f) {
            ++minus;
        } else {
            ++plus;
            ++minus;
        }
    }
    // The second pass already uses the shifted p, so its sums are taken symmetrically about the
    // better position.
    p += BalanceMove(plus, minus);

    plus = 1;
    minus = 1;
    for (int32_t i = a; i <= b; ++i) {
        // Points on both sides of the centre are added, so a remaining error in p largely cancels
        // while the lines above and below are compared.
        const float up = view.Bilinear(p + i, q + 1) + view.Bilinear(p - i, q + 1);
        const float down = view.Bilinear(p + i, q - 1) + view.Bilinear(p - i, q - 1);
        const float level = view.Bilinear(p + i, q) + view.Bilinear(p - i, q);
        if (up > down && up > level) {
            ++plus;
        } else if (down > up && down > level) {
            ++minus;
        } else {
            ++plus;
            ++minus;
        }
    }
    q += BalanceMove(plus, minus);
}

void DebloomFilter(TAImage& dest, const TAImage* source, double level, bool copyFirst)
{
    CopyFirstIfAsked(dest, source, copyFirst);
    RunPlanesInTurn(dest, source, [&](TBWImage& d, const TBWImage& s) {
        // Planes of different size are passed over, as the loops use the source's dimensions to
        // address the destination.
        if (d.SameSize(s)) DebloomPlane(d, s, level);
        return true;
    });
}

void DebloomStars(TAImage& dest, const TAImage* source, const TStarList& list, double level, bool vertical,
                  bool copyFirst)
{
    CopyFirstIfAsked(dest, source, copyFirst);
    RunPlanesInTurn(dest, source, [&](TBWImage& d, const TBWImage& s) {
        if (d.SameSize(s)) DebloomStarsPlane(d, s, list, level, vertical);
        return true;
    });
}

} // namespace ov
