/*
 * Develops an image by sending normalised pixel values through a hyperbola that lifts faint parts
 * and compresses bright ones. DDPFilter measures the main plane's levels into a record, prepares
 * the blurred copy in the image itself when the high pass is on, and then runs either the joint
 * colour form or the planes separately. Both forms read the record through TPlaneScale, which
 * mixes the main levels with a plane's own. The order matters: the levels must be in the record
 * before a plane is developed, and the blur must be in the destination before its pixels are
 * overwritten.
 */
#include "imaging/DDPFilter.h"

#include "base/ParallelFor.h"
#include "base/SliderScales.h"
#include "base/image/TAImage.h"
#include "base/image/TBWImage.h"
#include "imaging/GaussFilter.h"
#include "imaging/OperationFrame.h"
#include "vcl/Rounding.h"

#include <algorithm>
#include <vector>

namespace ov {

namespace {

constexpr double kFloor = 1000.0;
constexpr double kSpan = 63000.0;
constexpr double kHighPassLimit = 750000.0;
// The colour form limits its channel curves a little higher.
constexpr double kColorHighPassLimit = 754000.0;

// The levels of one plane as the run uses them: the black level, the scale
// 1 / (white - black), both mixed by the white balance from the main plane's.
struct TPlaneScale
{
    double Black;
    double K;

    TPlaneScale(const TDDPRecord& main, const TDDPRecord& own)
    {
        Black = MapRangeClamped(0.0, 100.0, main.Params.WhiteBalance, main.Black, own.Black);
        const double white = MapRangeClamped(0.0, 100.0, main.Params.WhiteBalance, main.White, own.White);
        // The lower limit prevents a division by zero when the mixed levels coincide.
        K = 1.0 / std::clamp(white - Black, 1e-6, 1e15);
    }

    // Values at or below Black give 0, while those above the white level are not cut and exceed 1.
    // With levels 100 and 1100, a pixel of 600 gives 0.5.
    double Normalised(float v) const { return (std::max(Black, static_cast<double>(v)) - Black) * K; }
};

// Works on a copy, so the shared record keeps the main plane's levels while the copy gets those of
// this plane under the same parameters.
TDDPRecord LevelsOf(TBWImage& plane, const TDDPRecord& record)
{
    TDDPRecord own = record;
    DDPLevels(plane, own);
    return own;
}

// Row(y) → the largest value of row Y, for every row on Threads
// participants; the largest of all (0 for no rows).
template <class RowFn> float LargestOverRows(int32_t height, int32_t threads, RowFn&& row)
{
    // Each row writes its own element, so the threads need no lock, and the maximum is taken after
    // they have finished.
    std::vector<float> largest(static_cast<size_t>(std::max(height, 0)), 0.0f);
    struct TNoScratch
    {
    };
    ForEachItemWithScratch(
        height, threads, [] { return TNoScratch{}; }, [&](TNoScratch&, int32_t y) { largest[y] = row(y); });
    float m = 0.0f;
    for (float v : largest)
        m = std::max(m, v);
    return m;
}

void StoreLevels(TAImage& image, float largest)
{
    image.Minimum = static_cast<float>(kFloor);
    image.Maximum = largest;
    if (!image.FloatData) RoundSingleInPlace(image.Maximum);
    image.UpdateBackground();
}

} // namespace

void DDPLevels(TBWImage& source, TDDPRecord& record)
{
    const TBWImage::TPercentiles q = source.SamplePercentiles(0.1, 0.5, 0.997);
    const double background = source.EstimateBackground();
    const double p10 = q.A, p50 = q.B, p997 = q.C;
    // The addends keep both spreads above 0 when the percentiles coincide, as on a flat plane.
    const double s1 = p50 - p10 + 0.001;
    const double s2 = p997 - p10 + 0.001;
    const TDDPParams& p = record.Params;
    // The default Background of 20 puts Black 0.9 * s1 below the sky estimate, since 20 / 100 *
    // 4.5 = 0.9.
    record.Black = background - s1 * p.Background / 100.0 * 4.5;
    // At WhitePoint 50 the offset is 0. A setting of 30 adds 0.2 * 40 = 8 times s2, while 60 takes
    // away 4 times 1.5 * s1. The wide spread serves for raising the level and the narrow one for
    // lowering it, and the limit below keeps White above Black.
    const double reach = p.WhitePoint <= 50.0 ? s2 : 1.5 * s1;
    record.White = std::max(p997 + reach * (0.5 - p.WhitePoint / 100.0) * 40.0, record.Black + 0.01 * s1);
    const double g = 1.0 - p.Gamma / 100.0;
    // Gamma 80 gives g = 0.2 and A = (0.2 + 0.12) * 0.125 = 0.04. A smaller A bends the curve more
    // strongly, and the lower limit keeps x + a above 0 for a black pixel.
    record.A = std::clamp((g + 3.0 * g * g) * 0.125, 0.001, 0.999);
}

float DDPPlane(TBWImage& dest, TBWImage& source, const TDDPRecord& record, int32_t threads)
{
    if (!dest.SameSize(source) || dest.Data == nullptr || source.Data == nullptr) return 0.0f;
    const TPlaneScale scale(record, LevelsOf(source, record));
    const double a = record.A;
    // The factor a + 1 cancels the denominator at x = 1, so the white level lands exactly kSpan
    // above the floor whatever the softening.
    const double f = (a + 1.0) * kSpan;
    const bool highPass = record.Params.HighPass;
    const int32_t width = dest.Width;
    return LargestOverRows(dest.Height, threads, [&](int32_t y) {
        const float* s = source.PixelPtr(0, y);
        float* d = dest.PixelPtr(0, y);
        float largest = 0.0f;
        for (int32_t i = 0; i < width; ++i) {
            // In the high pass d[i] still holds the blurred value at this point and is replaced
            // only after the division, so a pixel must not be processed twice.
            const double x = scale.Normalised(s[i]);
            double out;
            if (highPass)
                out = std::min(x / (scale.Normalised(d[i]) + a) * f + kFloor, kHighPassLimit);
            else
                out = x / (x + a) * f + kFloor;
            d[i] = static_cast<float>(out);
            largest = std::max(largest, d[i]);
        }
        return largest;
    });
}

void DDPFilterColor(TAImage& image, const TAImage& source, const TDDPRecord& record)
{
    if (!image.IsColor() || !image.SameSize(source, true)) return;
    // The record serves as both arguments, so green keeps the main levels at any white balance.
    // They must have been filled in by DDPLevels beforehand.
    const TPlaneScale green(record, record);
    const TPlaneScale red(record, LevelsOf(*source.Red, record));
    const TPlaneScale blue(record, LevelsOf(*source.Blue, record));
    const double a = record.A;
    const double f = (a + 1.0) * kSpan;
    const double c = record.Params.ColorStretch / 100.0;
    const bool highPass = record.Params.HighPass;
    const int32_t width = image.Width();
    const float largest = LargestOverRows(image.Height(), ThreadCount(), [&](int32_t y) {
        const float* sg = source.Main->PixelPtr(0, y);
        const float* sr = source.Red->PixelPtr(0, y);
        const float* sb = source.Blue->PixelPtr(0, y);
        float* dg = image.Main->PixelPtr(0, y);
        float* dr = image.Red->PixelPtr(0, y);
        float* db = image.Blue->PixelPtr(0, y);
        double rowLargest = 0.0;
        for (int32_t i = 0; i < width; ++i) {
            const double xg = green.Normalised(sg[i]);
            const double xr = red.Normalised(sr[i]);
            const double xb = blue.Normalised(sb[i]);
            // The limit avoids 0 / 0 where the three channels are at or below black; their values
            // are then 0 and the pixel ends at the floor.
            const double m = std::max((xg + xr + xb) / 3.0, 1e-6);
            double hg, hr, hb, j;
            if (highPass) {
                const double yg = green.Normalised(dg[i]);
                const double yr = red.Normalised(dr[i]);
                const double yb = blue.Normalised(db[i]);
                hg = std::min(xg / (yg + a) * f, kColorHighPassLimit);
                hr = std::min(xr / (yr + a) * f, kColorHighPassLimit);
                hb = std::min(xb / (yb + a) * f, kColorHighPassLimit);
                j = m / ((yg + yr + yb) / 3.0 + a) * f;
            } else {
                hg = xg / (xg + a) * f;
                hr = xr / (xr + a) * f;
                hb = xb / (xb + a) * f;
                j = m / (m + a) * f;
            }
            // With c = 1 only the second term is left, and the heights above the floor keep the
            // ratios xg : xr : xb. With c = 0 each channel follows its own curve.
            dg[i] = static_cast<float>(hg * (1.0 - c) + (xg / m) * j * c + kFloor);
            dr[i] = static_cast<float>(hr * (1.0 - c) + (xr / m) * j * c + kFloor);
            db[i] = static_cast<float>(hb * (1.0 - c) + (xb / m) * j * c + kFloor);
            rowLargest = std::max({rowLargest, hg, hr, hb});
        }
        return static_cast<float>(rowLargest);
    });
    StoreLevels(image, largest);
}

void DDPFilter(TAImage& image, const TAImage* source, const TDDPParams& params)
{
    if (source != nullptr && !image.SameSize(*source, true)) return;
    // Set up before the blur, because the image is overwritten from there on while the original
    // pixels are still needed as numerators.
    const TRunSource from(image, source);
    const TAImage& s = from.Image();

    TDDPRecord record;
    record.Params = params;
    // The effective switch goes into the record, so the blur here and the loops that read its
    // result agree on whether the destination holds a blurred copy.
    record.Params.HighPass = params.HighPass && params.Strength >= 0.01 && params.Sigma >= 0.5;
    DDPLevels(*s.Main, record);

    // The image becomes blur * strength % + source * (100 - strength) %: the
    // blurred copy the planes divide by.
    if (record.Params.HighPass) GaussFilterWithoutMask(image, s, params.Sigma, 1.0 - params.Strength / 100.0);

    if (image.IsColor() && params.ColorStretch > 0.0) {
        DDPFilterColor(image, s, record);
        return;
    }
    float largest[3] = {0.0f, 0.0f, 0.0f};
    RunPlanesAtOnce(image, s, [&](TBWImage& to, const TBWImage&, const TPlaneRun& run) {
        // Planes may run at the same time, so each has its own slot and the maxima are joined only
        // when the run is over.
        const int32_t slot = run.Plane == kPlaneMain ? 0 : run.Plane == kPlaneRed ? 1 : 2;
        largest[slot] = DDPPlane(to, *PlaneOfCode(s, run.Plane), record, run.Threads);
    });
    StoreLevels(image, std::max({largest[0], largest[1], largest[2]}));
}

} // namespace ov
