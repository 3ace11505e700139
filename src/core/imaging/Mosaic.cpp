/*
 * Joins two images on one canvas, by whole-pixel offsets or through the sky. For offsets,
 * MixMosaic runs MosaicTwo on each plane, which copies the first image and then blends the second
 * over it with MosaicPlace, weighted by the ramps of MosaicMakeRamps. For coordinates,
 * MixMosaicCoord hands canvas rows to threads, and MixMosaicRows samples both images with
 * GetBilinearRGB and divides a weighted sum by its weights. Zero marks a pixel without data in
 * both ways, so MosaicTwo clears its plane first.
 */
#include "imaging/Mosaic.h"

#include "base/ParallelFor.h"
#include "base/SliderScales.h"
#include "base/image/PlaneSampling.h"
#include "base/image/TAImage.h"
#include "vcl/EOrvetica.h"
#include "vcl/Rounding.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace ov {

namespace {

// Coordinate mode: an image that shows no data this far outside is not
// projected again for the next kMosaicSkipPixels pixels of the row.
constexpr double kMosaicFarOutside = 20.0;
constexpr int32_t kMosaicSkipPixels = 10;
// The start of the weight sum: a pixel no image covers divides by it.
constexpr double kMosaicEmptyWeight = 1e-12;
// A border pixel has distance 0 and would weigh nothing. This floor lets it show where it is the
// only data, and being far above kMosaicEmptyWeight it keeps nearly its full value after the
// division.
constexpr double kMosaicMinFeather = 1e-6;
constexpr int32_t kMosaicImages = 2;
constexpr int32_t kRampRows = 4;

// One ramp: Length x 4, row 0 the fade in and out.
void MakeMosaicRamp(TBWImage& ramp, int32_t length, int32_t fade)
{
    ramp.SetSize(length, kRampRows);
    ramp.Fill(1.0f);
    ramp.FillRamp(0, fade, 0.0, 1.0);
    ramp.FillRamp(length - fade - 1, length - 1, 1.0, 0.0);
}

// The distance of P to the nearer end of a side of N pixels, as the
// feather counts it.
int32_t FeatherDistance(int32_t p, int32_t n)
{
    int32_t d = p;
    // With N = 100, pixel 50 gives 50, pixel 51 gives 48 and pixel 99 gives 0. A position outside
    // comes out negative and is raised to 0.
    if (p > n / 2) d = n - p - 1;
    return d < 0 ? 0 : d;
}

// The canvas pixels of one row, from both images.
void MixMosaicRows(TAImage& canvas, std::span<const TAImage* const> images, std::span<const double> gains,
                   std::span<const double> offsets, double fadeX, double fadeY, int32_t y)
{
    const bool feather = fadeX > 0.0 && fadeY > 0.0;
    const double fx = feather ? 1.0 / fadeX : 0.0;
    const double fy = feather ? 1.0 / fadeY : 0.0;
    std::array<int32_t, kMosaicImages> skip{};
    for (int32_t x = 0; x < canvas.Width(); ++x) {
        double ra, dec;
        canvas.PixelToSky(x, y, ra, dec);
        double sr = 0.0, sg = 0.0, sb = 0.0, w = kMosaicEmptyWeight;
        for (int32_t k = 0; k < kMosaicImages; ++k) {
            if (skip[k] > 0) {
                --skip[k];
                continue;
            }
            const TAImage& image = *images[k];
            double px, py;
            image.SkyToPixel(ra, dec, px, py);
            const TAImage::TRgb v = image.GetBilinearRGB(px, py);
            // GetBilinearRGB answers zeros outside the image, so this one test rejects both
            // uncovered positions and empty pixels.
            if (v.G > 0.0f) {
                const double o = feather ? FeatherWeight(image.Width(), image.Height(), RoundClamped(px),
                                                         RoundClamped(py), fadeX, fadeY, fx, fy)
                                         : 1.0;
                // Gain and offset act before the weight, so dividing by w gives a mean of matched
                // values: 100 with weight 1 and 200 with weight 0.25 give 120.
                sr += (v.R * gains[k] + offsets[k]) * o;
                sg += (v.G * gains[k] + offsets[k]) * o;
                sb += (v.B * gains[k] + offsets[k]) * o;
                w += o;
            } else if (px < -kMosaicFarOutside || px > image.Width() + kMosaicFarOutside ||
                       py < -kMosaicFarOutside || py > image.Height() + kMosaicFarOutside) {
                // Only a miss far outside starts the countdown; a hole within the image or a near
                // miss is tested again at the next pixel.
                skip[k] = kMosaicSkipPixels;
            }
        }
        canvas.SetPixelRGB(x, y, static_cast<float>(sr / w), static_cast<float>(sg / w),
                           static_cast<float>(sb / w));
    }
}

} // namespace

void MosaicBounds(const TAImage& image1, const TAImage& image2, int32_t x1, int32_t y1, int32_t x2,
                  int32_t y2, int32_t& width, int32_t& height)
{
    // The shared point is the origin: with X1 = 10, X2 = 30 and both widths 100, the images span
    // -10 .. 89 and -30 .. 69, so the width is 90 + 30 = 120.
    width = std::max(image1.Width() - x1, image2.Width() - x2) - std::min(-x1, -x2);
    height = std::max(image1.Height() - y1, image2.Height() - y2) - std::min(-y1, -y2);
}

void TAImage::MosaicExtent(const TAImage& other, int32_t& width, int32_t& height, int32_t& xOffset,
                           int32_t& yOffset) const
{
    double xMin, xMax, yMin, yMax;
    other.MapCorners(*this, 0.0, Width() - 1.0, 0.0, Height() - 1.0, xMin, xMax, yMin, yMax);
    const int32_t left = RoundClamped(xMin);
    const int32_t bottom = RoundClamped(yMin);
    // Both end pixels count: ends of -30 and 199 give a width of 230 and an offset of 30. The
    // subtraction needs 64 bits because two int32_t ends can lie further apart than int32_t holds.
    width = static_cast<int32_t>(std::clamp<int64_t>(int64_t{RoundClamped(xMax)} - left + 1, 1, kMaxSide));
    height = static_cast<int32_t>(std::clamp<int64_t>(int64_t{RoundClamped(yMax)} - bottom + 1, 1, kMaxSide));
    xOffset = -left;
    yOffset = -bottom;
}

void TBWImage::FillRamp(int32_t start, int32_t end, double from, double to)
{
    const int32_t first = std::max(start, 0);
    // Only the loop is clipped to the row; the slope still runs over the unclipped Start to End,
    // so a cut ramp keeps its steepness.
    const int32_t last = std::min(end, Width - 1);
    if (Height < 1) return;
    for (int32_t i = first; i <= last; ++i)
        *PixelPtr(i, 0) = static_cast<float>(MapRangeClamped(start, end, i, from, to));
}

void MosaicMakeRamps(const TAImage& second, TBWImage& horizontal, TBWImage& vertical, int32_t fadeX,
                     int32_t fadeY)
{
    MakeMosaicRamp(horizontal, second.Width(), fadeX);
    MakeMosaicRamp(vertical, second.Height(), fadeY);
}

void TBWImage::MosaicPlace(const TBWImage& tile, const TBWImage& horizontal, const TBWImage& vertical,
                           int32_t x0, int32_t y0, double gain, double offset, bool blend)
{
    if (Width < tile.Width || Height < tile.Height || x0 >= Width || y0 >= Height) return;
    int32_t skipX = 0, skipY = 0;
    if (x0 < 0) {
        // At X0 = -3 the first three tile columns are cut and the rest starts at canvas column 0.
        skipX = -x0;
        x0 = 0;
    }
    if (y0 < 0) {
        skipY = -y0;
        y0 = 0;
    }
    const int32_t columns = std::min(tile.Width - skipX, Width - x0);
    const int32_t rows = std::min(tile.Height - skipY, Height - y0);
    if (columns <= 0 || rows <= 0) return;
    for (int32_t i = 0; i < rows; ++i) {
        const float* from = tile.PixelPtr(skipX, skipY + i);
        float* to = PixelPtr(x0, y0 + i);
        if (!blend) {
            std::copy(from, from + columns, to);
            continue;
        }
        // Both ramps lie along x, so the vertical one is read at (tile row, 0). Indexing by tile
        // position keeps the fade on the tile's own edges when part of it is cut.
        const double r = vertical.GetPixel(skipY + i, 0);
        for (int32_t j = 0; j < columns; ++j) {
            const double v = from[j] * gain + offset;
            // A canvas value of 0 means no first image here, so the tile blends with itself and
            // keeps full strength instead of fading to black. Over a first value of 100, v = 200
            // with both ramps at 0.5 has w = 0.25 and gives 125.
            const double u = to[j] == 0.0f ? v : to[j];
            const double w = horizontal.GetPixel(skipX + j, 0) * r;
            to[j] = static_cast<float>(u * (1.0 - w) + v * w);
        }
    }
}

void TBWImage::MosaicTwo(const TBWImage& plane1, const TBWImage& plane2, const TBWImage& horizontal,
                         const TBWImage& vertical, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                         double gain, double offset)
{
    Fill(0.0f);
    MosaicPlace(plane1, horizontal, vertical, x1, y1, 1.0, 0.0, false);
    MosaicPlace(plane2, horizontal, vertical, x2, y2, gain, offset, true);
}

void MixMosaic(TAImage& canvas, const TAImage& image1, const TAImage& image2, const TBWImage& horizontal,
               const TBWImage& vertical, int32_t x1, int32_t y1, int32_t x2, int32_t y2, double gain,
               double offset)
{
    TSyncRGB sync(canvas.UseColorThreads());
    TSyncRGB::ParCall3(
        sync, canvas.IsColor(),
        [&] {
            canvas.Main->MosaicTwo(*image1.Main, *image2.Main, horizontal, vertical, x1, y1, x2, y2, gain,
                                   offset);
        },
        [&] {
            canvas.Red->MosaicTwo(image1.RedPlane(), image2.RedPlane(), horizontal, vertical, x1, y1, x2, y2,
                                  gain, offset);
        },
        [&] {
            canvas.Blue->MosaicTwo(image1.BluePlane(), image2.BluePlane(), horizontal, vertical, x1, y1, x2,
                                   y2, gain, offset);
        });
}

void MixMosaicCoord(TAImage& canvas, std::span<const TAImage* const> images, std::span<const double> gains,
                    std::span<const double> offsets, int32_t count, double fadeX, double fadeY)
{
    if (count != kMosaicImages || images.size() < kMosaicImages || gains.size() < kMosaicImages ||
        offsets.size() < kMosaicImages || images[0] == nullptr || images[1] == nullptr)
        throw EOrvetica("Mosaic <> 2");
    const int32_t height = canvas.Height();
    TSyncCounter counter(ThreadCount());
    TSyncCounter::ParCall(counter, [&] {
        for (int32_t y = counter.NextIndex(); y < height; y = counter.NextIndex())
            MixMosaicRows(canvas, images, gains, offsets, fadeX, fadeY, y);
    });
}

double FeatherWeight(int32_t width, int32_t height, int32_t px, int32_t py, double fadeX, double fadeY,
                     double fx, double fy)
{
    const int32_t dx = FeatherDistance(px, width);
    const int32_t dy = FeatherDistance(py, height);
    double weight = 1.0;
    // With both fades 20 on a 100 x 100 image, pixel (5, 10) weighs 5/20 * 10/20 = 0.125; from
    // distance 20 on, a side no longer lowers the weight.
    if (dx < fadeX) weight *= dx * fx;
    if (dy < fadeY) weight *= dy * fy;
    return std::max(weight, kMosaicMinFeather);
}

TAImage::TRgb TAImage::GetBilinearRGB(double x, double y) const
{
    // Column i - 1 is the left one: x = 10.3 gives i = 11 and a = 0.3, a blend of columns 10 and
    // 11.
    const int32_t i = RoundClamped(x + 0.5);
    const int32_t j = RoundClamped(y + 0.5);
    // Both indices must lie in 1 .. size - 1 so that all four pixels of the blend exist; anything
    // else reads as no data.
    if (i <= 0 || i >= Width() || j <= 0 || j >= Height()) return TRgb{0.0f, 0.0f, 0.0f};
    const double a = x + 1.0 - i;
    const double b = y + 1.0 - j;
    auto read = [&](const TBWImage& p) {
        const float* q = p.PixelPtr(i - 1, j - 1);
        return BilinearBlend(q[0], q[1], q[p.Width], q[p.Width + 1], a, b);
    };
    // A mono image fills only G, the channel MixMosaicRows tests for data.
    if (!IsColor()) return TRgb{0.0f, read(*Main), 0.0f};
    return TRgb{read(*Red), read(*Main), read(*Blue)};
}

} // namespace ov
