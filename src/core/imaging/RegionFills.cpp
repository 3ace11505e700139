/*
 * Fills the inside or outside of a rectangle, or of the image's mask, with a constant or with the
 * source shifted by one, plus optional bell-shaped noise; it also paints image borders and
 * exchanges tiles. The two fill filters settle the rectangle first, then pack mode and value into
 * one rule and run a plane function on the main plane and, for colour images, on red and blue. An
 * outside fill under an active mask becomes an inside fill with the mask inverted for its
 * duration.
 */
#include "imaging/RegionFills.h"

#include "base/NumericHelpers.h"
#include "base/Random.h"
#include "base/image/ForEachPlane.h"
#include "base/image/PlaneSelection.h"
#include "base/image/TAImage.h"
#include "base/image/TAMask.h"
#include "base/image/TBWImage.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace ov {

namespace {

// Noise scales that give a standard deviation of about S inside a
// rectangle, and about 2.2 S outside one.
constexpr double kFillInsideNoise = 0.5889;
// One term u + 15 u^3 has variance 1/12 + 30/80 + 225/448, about 0.96, so three have a deviation
// of about 1.70; 1.70 * 0.5889 is 1.0 and 1.70 * 1.316 is 2.23.
constexpr double kFillOutsideNoise = 1.316;

// Bell-shaped values sum(u + 15 u^3) over three uniforms u in [-0.5, 0.5),
// drawn a row at a time.
class TFillNoise
{
public:
    explicit TFillNoise(double scale) : scale_(scale) {}
    bool On() const { return scale_ != 0.0; }
    // Must come before At for each row, with n above the largest index asked for. A zero scale
    // draws nothing, so a noiseless fill leaves the random sequence alone.
    void DrawRow(int32_t n)
    {
        if (!On()) return;
        uniforms_.resize(static_cast<size_t>(n) * 3);
        RandomUniforms(uniforms_.data(), n * 3);
    }
    // Pixel I of the row, times the scale.
    double At(int32_t i) const
    {
        if (!On()) return 0.0;
        double sum = 0.0;
        for (int32_t k = 0; k < 3; ++k) {
            const double u = uniforms_[static_cast<size_t>(i) * 3 + k] - 0.5;
            sum += u + 15.0 * u * u * u;
        }
        return sum * scale_;
    }

private:
    double scale_;
    std::vector<double> uniforms_;
};

// What the fills do to one pixel.
struct TFillRule
{
    int32_t Mode;
    double Value;

    // Mode 0 ignores the base, 2 subtracts the value and others add it: base 100 and value 30 give
    // 30, 130 and 70 for modes 0, 1 and 2. Noise is added in each mode.
    float Apply(float base, double noise) const
    {
        const double b = (Mode == 0 ? 0.0 : base) + noise;
        return static_cast<float>(Mode == 2 ? b - Value : b + Value);
    }
};

// Fn(plane, source plane) for each plane of Image, the source from Source or
// from a scratch copy of the plane.
template <class Fn> void ForEachFillPlane(TAImage& image, const TAImage* source, Fn&& fn)
{
    // One scratch plane serves all channels in turn, so fn must be done with its source before the
    // next plane is selected.
    const std::unique_ptr<TBWImage> scratch = image.NewPlane(source);
    fn(*image.Main, SelectMainPlane(image, source, scratch.get()));
    if (image.IsColor()) {
        fn(*image.Red, SelectRedPlane(image, source, scratch.get()));
        fn(*image.Blue, SelectBluePlane(image, source, scratch.get()));
    }
}

// Inverts a mask for one scope.
class TMaskInversion
{
public:
    explicit TMaskInversion(TAMask& mask) : mask_(mask) { mask_.Invert(); }
    // Relies on a second Invert undoing the first; being in the destructor, it also runs when the
    // fill throws. A copy would invert once too often, hence the deleted copying.
    ~TMaskInversion() { mask_.Invert(); }
    TMaskInversion(const TMaskInversion&) = delete;
    TMaskInversion& operator=(const TMaskInversion&) = delete;

private:
    TAMask& mask_;
};

void FillRegionPlane(TBWImage& plane, const TBWImage& from, int32_t x1, int32_t x2, int32_t y1, int32_t y2,
                     const TFillRule& rule, double noise, bool maskRect)
{
    if (!plane.SameSize(from)) return;
    // An active mask overrides the caller's rectangle: the whole plane is computed, or just the
    // mask's bounds if maskRect is set.
    if (plane.HasActiveMask()) {
        x1 = 0;
        y1 = 0;
        x2 = plane.Width - 1;
        y2 = plane.Height - 1;
        if (maskRect) {
            const TMaskRect r = plane.MaskBounds();
            // Crossed bounds mean there are no rows to fill, so the plane stays as it is.
            if (r.Top > r.Bottom) return;
            x1 = r.Left;
            x2 = r.Right;
            y1 = r.Top;
            y2 = r.Bottom;
        }
    }
    plane.ClampToMargin(x1, y1, 0, 0);
    plane.ClampToMargin(x2, y2, 0, 0);
    TFillNoise random(noise * kFillInsideNoise);
    for (int32_t y = y1; y <= y2; ++y) {
        random.DrawRow(x2 - x1 + 1);
        float* row = plane.PixelPtr(0, y);
        const float* base = from.PixelPtr(0, y);
        for (int32_t x = x1; x <= x2; ++x)
            row[x] = rule.Apply(base[x], random.At(x - x1));
    }
    // The loop never consults the mask; limiting the fill to it is left to this call.
    plane.MaskBlend(from);
}

// The rectangle is only compared against, never used as an index, so it may reach beyond the
// plane. Pixels inside it are not written.
void FillOutsidePlane(TBWImage& plane, const TBWImage& from, int32_t x1, int32_t x2, int32_t y1, int32_t y2,
                      const TFillRule& rule, double noise)
{
    if (!plane.SameSize(from)) return;
    TFillNoise random(noise * kFillOutsideNoise);
    for (int32_t y = 0; y < plane.Height; ++y) {
        // Noise is drawn for the full width, including pixels that are skipped, so that x indexes
        // it directly.
        random.DrawRow(plane.Width);
        const bool rowOutside = y < y1 || y > y2;
        float* row = plane.PixelPtr(0, y);
        const float* base = from.PixelPtr(0, y);
        for (int32_t x = 0; x < plane.Width; ++x)
            if (rowOutside || x < x1 || x > x2) row[x] = rule.Apply(base[x], random.At(x));
    }
}

// X2 = Y2 = 0 stands for the whole image.
void WholeImageIfZero(const TAImage& image, int32_t& x1, int32_t& x2, int32_t& y1, int32_t& y2)
{
    // x1 and y1 are not looked at. For an outside fill the result is that no pixel qualifies and
    // nothing changes.
    if (x2 != 0 || y2 != 0) return;
    x1 = 0;
    y1 = 0;
    x2 = image.Width() - 1;
    y2 = image.Height() - 1;
}

} // namespace

void FillRegionFilter(TAImage& image, const TAImage* source, int32_t x1, int32_t x2, int32_t y1, int32_t y2,
                      int32_t mode, double value, double noise, bool maskRect)
{
    OrderInt(x1, x2);
    OrderInt(y1, y2);
    WholeImageIfZero(image, x1, x2, y1, y2);
    const TFillRule rule{ClampInt(mode, 0, 2), value};
    ForEachFillPlane(image, source, [&](TBWImage& plane, const TBWImage& from) {
        FillRegionPlane(plane, from, x1, x2, y1, y2, rule, noise, maskRect);
    });
}

void FillOutsideFilter(TAImage& image, const TAImage* source, int32_t x1, int32_t x2, int32_t y1, int32_t y2,
                       int32_t mode, double value, double noise)
{
    OrderInt(x1, x2);
    OrderInt(y1, y2);
    if (image.HasActiveMask()) {
        const TMaskInversion inverted(image.Mask);
        // The rectangle has no effect here, because the active mask replaces it. Masked outside
        // fills therefore use the inside noise scale.
        FillRegionFilter(image, source, x1, x2, y1, y2, mode, value, noise, false);
        return;
    }
    WholeImageIfZero(image, x1, x2, y1, y2);
    const TFillRule rule{ClampInt(mode, 0, 2), value};
    ForEachFillPlane(image, source, [&](TBWImage& plane, const TBWImage& from) {
        FillOutsidePlane(plane, from, x1, x2, y1, y2, rule, noise);
    });
}

void FillBorders(TAImage& image, int32_t endRows, int32_t startRows, int32_t startCols, int32_t endCols,
                 double value)
{
    // This pair of values selects the tile swap instead of a fill, and endCols then carries the
    // tile code.
    if (startCols == kTestTilesTrigger && value == kTestTilesTrigger) {
        SwapTestTiles(image, endCols);
        return;
    }
    const int32_t w = image.Width();
    const int32_t h = image.Height();
    const float v = static_cast<float>(value);
    // Columns below Left and from Right on, rows below Top and from Bottom on.
    const auto cut = [](int64_t i, int32_t n) { return static_cast<int32_t>(std::clamp<int64_t>(i, 0, n)); };
    const int32_t left = cut(startCols, w);
    // The subtraction is done in 64 bits so that a large negative endCols cannot overflow.
    // Overlapping margins meet at left: width 10 with 7 start and 6 end columns gives left 7 and
    // right 7, not 4.
    const int32_t right = std::max(cut(static_cast<int64_t>(w) - endCols, w), left);
    const int32_t top = cut(startRows, h);
    const int32_t bottom = cut(static_cast<int64_t>(h) - endRows, h);
    ForEachPlane(image, [&](TBWImage& plane) {
        for (int32_t y = 0; y < h; ++y) {
            float* row = plane.PixelPtr(0, y);
            if (y < top || y >= bottom) {
                std::fill_n(row, w, v);
            } else {
                std::fill_n(row, left, v);
                std::fill(row + right, row + w, v);
            }
        }
    });
}

void SwapTestTiles(TAImage& image, int32_t code)
{
    const int32_t bw = image.Width() / 5;
    const int32_t bh = image.Height() / 5;
    // Bits 0 and 1 choose the column and bits 2 and 3 the row, so code 6 swaps tile (2, 1) with
    // (3, 2). Indices stop at 3, which keeps the diagonal partner within the five tiles; sides
    // under 5 pixels give empty tiles.
    const int32_t x0 = bw * (code & 3);
    const int32_t y0 = bh * ((code >> 2) & 3);
    for (int32_t y = y0; y < y0 + bh; ++y) {
        for (int32_t x = x0; x < x0 + bw; ++x) {
            const float a = image.GetPixelGray(x, y);
            const float b = image.GetPixelGray(x + bw, y + bh);
            image.SetPixelAll(x, y, b);
            image.SetPixelAll(x + bw, y + bh, a);
        }
    }
}

} // namespace ov
