/*
 * Raises local contrast by mapping each pixel through a clipped histogram of the window around it.
 * LocalHistoFilter settles source and levels, then runs the exact variant, with one histogram per
 * pixel, or the quick one, with histograms only at the corners of 8 x 8 tiles and interpolation
 * between them. For colour, the destination's red plane holds the source luminance for a while and
 * its main plane the equalised one; LumCombineForHisto turns the two into a gain on the source
 * colours. The mask blend comes last.
 */
#include "imaging/LocalHistoFilter.h"

#include "base/ImageProgressHook.h"
#include "base/image/TAImage.h"
#include "base/image/TBWImage.h"
#include "imaging/LocalHistoWindow.h"
#include "imaging/OperationFrame.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace ov {

namespace {

constexpr int32_t kGrid = 8;
// Smallest distance between black and white level that is processed; it also keeps 1 / (white -
// black) in LumCombineForHisto finite.
constexpr double kMinRange = 1e-5;

// The exact variant shows its rows as one plane whatever plane it works on.
struct THistoProgress
{
    int32_t Height;
    void Start() const { ImageProgress(Height, 0, 0, 1); }
    bool RowDone(int32_t row) const { return ImageProgress(Height, row, 0, 0); }
};

// What every pixel of a run needs besides its windows.
struct THistoRun
{
    THistoRange Range;
    double Opacity;
    int64_t Limit;

    // The equalised value lo + Mapped mixed with V by the opacity.
    float Mix(double mapped, double v) const
    {
        // Mapped counts from Lo, so Lo is added first: Lo 100, mapped 50, v 120 and opacity 0.5
        // give 75 + 60 = 135.
        return static_cast<float>((Range.Lo + mapped) * Opacity + v * (1.0 - Opacity));
    }
};

bool HistoInRange(float v, float lo, float hi)
{
    // False for NaN as well, so such pixels are passed through instead of being looked up in a
    // histogram.
    return lo <= v && v <= hi;
}

// The window histograms of one run.
struct TWindowSource
{
    // Only references are held, so bins, offsets and run must outlive this object.
    const THistoBins& Bins;
    const THistoOffsets& Offsets;
    const THistoRun& Run;

    void Build(TWindowHisto& histo, int32_t x, int32_t y) const
    {
        histo.Build(Bins, Offsets, x, y, Run.Limit, Run.Range);
    }
};

// The four corner histograms of a tile; the right pair becomes the left pair
// of the next tile.
struct TTileCorners
{
    TWindowHisto A, B, C, D;
    // The roles are pointers into this same object, so moving right costs a pointer swap and no
    // histogram is copied.
    TWindowHisto* Left0 = &A;
    TWindowHisto* Left1 = &B;
    TWindowHisto* Right0 = &C;
    TWindowHisto* Right1 = &D;

    TTileCorners() = default;
    // The pointers are left at their own defaults on purpose: taken from other, they would aim
    // into the object moved from. Roles swapped by MoveRight are therefore not carried over, and a
    // move suits only corners not yet in use.
    TTileCorners(TTileCorners&& other) noexcept
        : A(std::move(other.A)), B(std::move(other.B)), C(std::move(other.C)), D(std::move(other.D))
    {
    }
    void MoveRight()
    {
        // The former left pair becomes the right pair, whose contents are stale until the next
        // tile builds them anew.
        std::swap(Left0, Right0);
        std::swap(Left1, Right1);
    }
};

void QuickTile(TBWImage& dest, const TBWImage& source, const THistoRun& run, const TTileCorners& corners,
               int32_t x0, int32_t y0)
{
    // Tiles at the right and bottom edge may be cut short; the interpolation still uses the full
    // tile size of 8.
    const int32_t xEnd = std::min(x0 + kGrid, dest.Width);
    const int32_t yEnd = std::min(y0 + kGrid, dest.Height);
    const auto lo = static_cast<float>(run.Range.Lo);
    const auto hi = static_cast<float>(run.Range.Hi);
    for (int32_t y = y0; y < yEnd; ++y) {
        const float* from = source.PixelPtr(0, y);
        float* out = dest.PixelPtr(0, y);
        // An eighth per pixel, so t runs from 0 to 0.875 and the next tile starts at 0 on the
        // shared corners, which avoids a seam.
        const double t = (y - y0) * 0.125;
        for (int32_t x = x0; x < xEnd; ++x) {
            const float v = from[x];
            if (!HistoInRange(v, lo, hi)) {
                out[x] = v;
                continue;
            }
            const double u = (x - x0) * 0.125;
            // The place depends only on the value and the range, so one lookup serves all four
            // corner histograms.
            const THistoPlace place = HistoPlaceOf(v, run.Range);
            const double m00 = HistoMapped(place, corners.Left0->Sums(place.J));
            const double m10 = HistoMapped(place, corners.Right0->Sums(place.J));
            const double m01 = HistoMapped(place, corners.Left1->Sums(place.J));
            const double m11 = HistoMapped(place, corners.Right1->Sums(place.J));
            // The first digit of m is the horizontal side, the second the vertical one. With u
            // 0.25 and t 0.5 the weights are 0.125 for m11, 0.375 for m01, 0.125 for m10 and 0.375
            // for m00, together 1.
            const double e = run.Range.Lo + m11 * u * t + m01 * (1.0 - u) * t + m10 * u * (1.0 - t) +
                             m00 * (1.0 - u) * (1.0 - t);
            // The same blend as THistoRun::Mix, except that e already contains Lo.
            out[x] = static_cast<float>(e * run.Opacity + v * (1.0 - run.Opacity));
        }
    }
}

// Dest's red plane becomes the luminance of Source's colours.
void LuminanceInto(TBWImage& dest, const TAImage& source)
{
    const TBWImage& r = *source.Red;
    const TBWImage& g = *source.Main;
    const TBWImage& b = *source.Blue;
    ForEachItemWithScratch(
        dest.Height, ThreadCount(), [] { return 0; },
        [&](int&, int32_t y) {
            float* out = dest.PixelPtr(0, y);
            const float* pr = r.PixelPtr(0, y);
            const float* pg = g.PixelPtr(0, y);
            const float* pb = b.PixelPtr(0, y);
            // The weights add up to 1, so grey keeps its value: 100, 200 and 50 in red, green and
            // blue give 30 + 118 + 5.5 = 153.5.
            for (int32_t x = 0; x < dest.Width; ++x)
                out[x] = static_cast<float>(0.30 * pr[x] + 0.59 * pg[x] + 0.11 * pb[x]);
        });
}

} // namespace

bool LocalHistoFilterBW(TBWImage& dest, const TBWImage& source, float lo, float hi, int32_t radius,
                        double strength, double opacity)
{
    if (!dest.SameSize(source) || !source.IsAllocated()) return false;
    const int32_t threads = ThreadCount();
    const THistoOffsets offsets(radius, source.Width);
    const THistoBins bins(source, lo, hi, threads);
    const THistoRun run{{lo, hi}, opacity, HistoClipLimit(strength)};
    // Limits the work to the mask's rectangle; pixels outside it are not written here.
    const TMaskRect bounds = dest.MaskBounds();
    const THistoProgress progress{dest.Height};
    TSyncCounter counter(threads);
    TSyncCounter::ParCall(counter, [&] {
        // One per worker, because every Build replaces its contents.
        TWindowHisto histo;
        RowWorkerLoop(bounds, counter, progress, [&](int32_t y, int32_t left, int32_t right) {
            const float* from = source.PixelPtr(0, y);
            float* out = dest.PixelPtr(0, y);
            for (int32_t x = left; x <= right; ++x) {
                const float v = from[x];
                // Tested before the histogram is built, so pixels outside the levels skip the
                // costly step.
                if (!HistoInRange(v, lo, hi)) {
                    out[x] = v;
                    continue;
                }
                histo.Build(bins, offsets, x, y, run.Limit, run.Range);
                const THistoPlace place = HistoPlaceOf(v, run.Range);
                out[x] = run.Mix(HistoMapped(place, histo.Sums(place.J)), v);
            }
        });
    });
    const bool done = ProgressHookFull();
    ProgressHookClear();
    return done;
}

void LocalHistoQuickBW(TBWImage& dest, const TBWImage& source, float lo, float hi, int32_t radius,
                       double strength, double opacity)
{
    if (!dest.SameSize(source) || !source.IsAllocated()) return;
    const TMaskRect bounds = dest.MaskBounds();
    // An empty rectangle ends the call before the bins for the whole source are built.
    if (bounds.Top > bounds.Bottom || bounds.Left > bounds.Right) return;
    const int32_t threads = ThreadCount();
    const THistoOffsets offsets(radius, source.Width);
    const THistoBins bins(source, lo, hi, threads);
    const THistoRun run{{lo, hi}, opacity, HistoClipLimit(strength)};
    // Bounds from column 13 to 30 give the tiles 1 to 3, that is columns 8 to 31. Tiles are
    // written whole, so some pixels outside the rectangle change too.
    const int32_t firstTile = std::max(bounds.Left, 0) / kGrid;
    const int32_t lastTile = std::min(bounds.Right, dest.Width - 1) / kGrid;
    const TWindowSource windows{bins, offsets, run};
    // Rounded up so that a partial band at the bottom is included: a height of 20 makes 3 bands.
    ForEachItemWithScratch((dest.Height + kGrid - 1) / kGrid, threads, [] { return TTileCorners(); },
                           [&](TTileCorners& corners, int32_t band) {
                               const int32_t y0 = band * kGrid;
                               if (y0 + kGrid - 1 < bounds.Top || y0 > bounds.Bottom) return;
                               // Each band must build its left pair afresh, since the scratch
                               // still holds corners of whatever band the worker did before. Later
                               // tiles get theirs from MoveRight, which leaves two builds per tile
                               // instead of four.
                               windows.Build(*corners.Left0, firstTile * kGrid, y0);
                               windows.Build(*corners.Left1, firstTile * kGrid, y0 + kGrid);
                               for (int32_t tile = firstTile; tile <= lastTile; ++tile) {
                                   const int32_t x0 = tile * kGrid;
                                   // These corners can lie beyond the plane: at a width of 20 the
                                   // last tile starts at 16 and asks for column 24.
                                   windows.Build(*corners.Right0, x0 + kGrid, y0);
                                   windows.Build(*corners.Right1, x0 + kGrid, y0 + kGrid);
                                   QuickTile(dest, source, run, corners, x0, y0);
                                   corners.MoveRight();
                               }
                           });
}

// On entry dest must hold the source luminance in red and the equalised luminance in main; its
// blue plane is only written. All three are replaced by the final colours.
void LumCombineForHisto(TAImage& dest, const TAImage& source, double opacity)
{
    if (!dest.IsColor() || !source.IsColor() || !dest.SameSize(source, true)) return;
    const float black = source.BlackLevel();
    const float white = source.WhiteLevel();
    // Scales luminance by the range between the levels, so the floor of 0.0001 below is a share of
    // that range and not an absolute pixel value.
    const double k = 1.0 / (static_cast<double>(white) - black);
    ForEachItemWithScratch(
        dest.Height(), ThreadCount(), [] { return 0; },
        [&](int&, int32_t y) {
            float* r = dest.Red->PixelPtr(0, y);
            float* g = dest.Main->PixelPtr(0, y);
            float* b = dest.Blue->PixelPtr(0, y);
            const float* sr = source.Red->PixelPtr(0, y);
            const float* sg = source.Main->PixelPtr(0, y);
            const float* sb = source.Blue->PixelPtr(0, y);
            for (int32_t x = 0; x < dest.Width(); ++x) {
                // Kept in a local because red is both input and output; main is likewise read for
                // the ratio before it is overwritten.
                const float before = r[x];
                // The equaliser passes values outside the levels through, and at the levels
                // themselves the colours are taken from the source as well.
                if (before <= black || before >= white) {
                    r[x] = sr[x];
                    g[x] = sg[x];
                    b[x] = sb[x];
                    continue;
                }
                // The floor prevents division by 0 or a negative luminance, and the cap of 100
                // stops very dark pixels from being blown up.
                const double ratio = std::min(g[x] * k / std::max(before * k, 0.0001), 100.0);
                // Equals 1 + opacity * (ratio - 1): luminance going from 1000 to 1500 is a ratio
                // of 1.5, which at opacity 0.5 gives a gain of 1.25, so a red of 800 becomes 1000.
                // One gain for all three channels keeps their proportions.
                const double gain = ratio * opacity - opacity + 1.0;
                r[x] = static_cast<float>(sr[x] * gain);
                g[x] = static_cast<float>(sg[x] * gain);
                b[x] = static_cast<float>(sb[x] * gain);
            }
        });
}

bool LocalHistoFilter(TAImage& dest, const TAImage* source, int32_t radius, double strength, double opacity,
                      bool fast)
{
    if (source != nullptr && !dest.SameSize(*source, false)) return false;
    const TRunSource from(dest, source);
    const TAImage& src = from.Image();
    const float lo = src.BlackLevel();
    const float hi = src.WhiteLevel();
    // The negated comparisons send NaN parameters or levels down this path too, where the picture
    // stays unchanged and the run counts as complete.
    if (!(strength > 0.0) || !(opacity > 0.0) || !(static_cast<double>(hi) - lo >= kMinRange)) {
        // When src is a copy of dest, dest already holds these pixels.
        if (!from.IsCopy()) src.CopyPixelsTo(dest);
        return true;
    }
    // The quick variant has no cancel, so it reports success every time.
    const auto variant = [&](TBWImage& to, const TBWImage& plane, double o) {
        if (!fast) return LocalHistoFilterBW(to, plane, lo, hi, radius, strength, o);
        LocalHistoQuickBW(to, plane, lo, hi, radius, strength, o);
        return true;
    };
    bool done = true;
    if (dest.IsColor() && src.IsColor()) {
        LuminanceInto(*dest.Red, src);
        // Full opacity here, because LumCombineForHisto applies the real one to the gain; passing
        // it in both places would weaken the effect twice.
        done = variant(*dest.Main, *dest.Red, 1.0);
        if (done) LumCombineForHisto(dest, src, opacity);
    } else {
        // Also taken when only one of the two images is in colour, and then just the main plane is
        // equalised.
        done = variant(*dest.Main, *src.Main, opacity);
    }
    // Has to follow the colour step, since before it dest's red and main planes hold luminance and
    // not colours.
    dest.MaskBlendRows(src, 0, true);
    return done;
}

} // namespace ov
