#include "base/NumericHelpers.h"
#include "base/image/PlaneSelection.h"
#include "base/image/PlaneStatistics.h"
#include "base/image/TAImage.h"
#include "imaging/ConvolveFFT.h"
#include "imaging/FFT.h"
#include "imaging/OperationFrame.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

namespace ov {

namespace {

constexpr int32_t kMaxKernel64 = 41;

// The mix of result and source of one run.
struct TMix
{
    bool Adaptive;
    bool Highpass;
    // Transparency as a fraction: the share of the source, and that limited
    // to 0 .. 1.
    float D, C;
    // Adaptive: w = min(Vx x sum of G, Vy) + Vz.
    float Vx, Vy, Vz;
};

// The structure sums of one tile: G at every pixel that the 3 x 3
// neighbourhoods of the kept block reach. With kernels of at least 7 x 7 no
// read leaves the tile; for smaller ones the reads are clamped into it.
class TStructure
{
public:
    void Measure(const float* t, int32_t r)
    {
        lo_ = std::max(r - 1, 0);
        hi_ = std::min(kTileSide - r, kTileSide - 1);
        if (lo_ >= 2 && hi_ <= kTileSide - 3)
            MeasureRange<false>(t);
        else
            MeasureRange<true>(t);
    }

    // The sum of G over the 3 x 3 pixels around (X, Y), positions limited
    // to the measured range.
    float Around(int32_t x, int32_t y) const
    {
        float s = 0.0f;
        for (int32_t j = y - 1; j <= y + 1; ++j) {
            const float* row = g_ + std::clamp(j, lo_, hi_) * kTileSide;
            for (int32_t i = x - 1; i <= x + 1; ++i)
                s += row[std::clamp(i, lo_, hi_)];
        }
        return s;
    }

private:
    template <bool kClamp> void MeasureRange(const float* t)
    {
        auto at = [t](int32_t i, int32_t j) {
            if (kClamp) {
                i = std::clamp(i, 0, kTileSide - 1);
                j = std::clamp(j, 0, kTileSide - 1);
            }
            return t[j * kTileSide + i];
        };
        for (int32_t y = lo_; y <= hi_; ++y) {
            for (int32_t x = lo_; x <= hi_; ++x) {
                // The last two are vertical differences in the neighbouring
                // columns, not diagonals.
                g_[y * kTileSide + x] = std::fabs(at(x, y - 2) - at(x, y + 2)) +
                                        std::fabs(at(x - 2, y) - at(x + 2, y)) +
                                        std::fabs(at(x + 1, y - 1) - at(x + 1, y + 1)) +
                                        std::fabs(at(x - 1, y + 1) - at(x - 1, y - 1));
            }
        }
    }

    float g_[kTileSide * kTileSide];
    int32_t lo_ = 0;
    int32_t hi_ = 0;
};

// The kernel's spectrum: KP(x, y) = kernel((x + r) mod 64, (y + r) mod 64),
// the centre at (0, 0), 0 outside the kernel.
void KernelSpectrum(const TBWImage& kernel, int32_t r, bool lanes, TBWImage& kp)
{
    kp.SetSize(kTileSide, kTileRows);
    kp.Fill(0.0f);
    for (int32_t y = 0; y < kTileSide; ++y) {
        const int32_t ky = (y + r) % kTileSide;
        for (int32_t x = 0; x < kTileSide; ++x) {
            const int32_t kx = (x + r) % kTileSide;
            if (kx < kernel.Width && ky < kernel.Height) *kp.PixelPtr(x, y) = kernel.GetPixelFast(kx, ky);
        }
    }
    TileColumnsForward(kp, lanes);
    TileRowsTransform(kp, false, lanes);
}

// The buffers of one participant.
struct TTiles
{
    TBWImage Tile;
    std::unique_ptr<TStructure> Structure;
    TTiles(bool adaptive)
    {
        Tile.SetSize(kTileSide, kTileRows);
        Tile.Fill(0.0f);
        if (adaptive) Structure = std::make_unique<TStructure>();
    }
};

// Count destination pixels of a row from the source and the filtered
// values and, in adaptive mode, the structure of the tile (these pixels at
// its row Ty from column Tx on).
void MixRow(const TMix& mix, const float* src, const float* res, float* to, int32_t count,
            const TStructure* structure, int32_t tx, int32_t ty)
{
    if (!mix.Adaptive) {
        if (mix.C > 0.0f) {
            for (int32_t i = 0; i < count; ++i)
                to[i] = res[i] + mix.C * (src[i] - res[i]);
        } else {
            std::copy(res, res + count, to);
        }
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        const float w = std::min(mix.Vx * structure->Around(tx + i, ty), mix.Vy) + mix.Vz;
        to[i] = mix.Highpass ? src[i] + w * (res[i] - src[i]) : res[i] + w * (src[i] - res[i]);
    }
}

} // namespace

void ConvolveFFT64BW(TBWImage& dest, const TBWImage& source, const TBWImage& kernel, int32_t adaptive,
                     int32_t transparency, bool lanes, bool highpass)
{
    if (&dest == &source || !dest.SameSize(source) || source.Data == nullptr) return;
    if (kernel.Width == kernel.Height && kernel.Data != nullptr) {
        const int32_t r = (ClampInt(kernel.Width, 1, kMaxKernel64) - 1) / 2;
        TBWImage kp;
        KernelSpectrum(kernel, r, lanes, kp);
        TMix mix;
        mix.Adaptive = adaptive > 0;
        mix.Highpass = highpass;
        mix.D = static_cast<float>(transparency) / 100.0f;
        mix.C = ClampSingle(mix.D, 0.0f, 1.0f);
        mix.Vy = 1.0f - mix.D;
        mix.Vz = mix.Adaptive && highpass ? 0.0f : mix.D;
        mix.Vx = 0.0f;
        if (mix.Adaptive) {
            // The spread of the source's middle values sets the scale of the
            // structure.
            const TValueRange range = SamplePercentileRange(source, 0.2, 0.8);
            const float e = ClampSingle(range.Hi - range.Lo, 1.0f, 1e25f);
            mix.Vx = 1.0f / ((e / 1.1f) * static_cast<float>(adaptive));
        }
        const int32_t step = kTileSide - 2 * r;
        const int32_t rows = (dest.Height - 1) / step + 1;
        const int32_t columns = (dest.Width - 1) / step + 1;
        const TMaskRect bounds = dest.MaskBounds();
        ForEachItemWithScratch(
            rows, ThreadCount(), [&] { return TTiles(mix.Adaptive); },
            [&](TTiles& w, int32_t tr) {
                const int32_t g = tr * step - r;
                if (g + kTileSide - 1 < bounds.Top || g > bounds.Bottom) return;
                float* t = w.Tile.Data;
                for (int32_t tc = 0; tc < columns; ++tc) {
                    const int32_t k = tc * step - r;
                    if (k + kTileSide - 1 < bounds.Left || k > bounds.Right) continue;
                    // Interior tiles lie inside the plane.
                    if (tc > 0 && tc < columns - 2 && tr > 0 && tr < rows - 2) {
                        for (int32_t j = 0; j < kTileSide; ++j) {
                            const float* from = source.PixelPtr(k, g + j);
                            std::copy(from, from + kTileSide, t + j * kTileSide);
                        }
                    } else {
                        for (int32_t j = 0; j < kTileSide; ++j) {
                            for (int32_t i = 0; i < kTileSide; ++i)
                                t[j * kTileSide + i] = source.GetPixelMirrored(k + i, g + j);
                        }
                    }
                    if (mix.Adaptive) w.Structure->Measure(t, r);
                    TileColumnsForward(w.Tile, lanes);
                    TileRowsTransform(w.Tile, false, lanes);
                    TileSpectrumMultiply(w.Tile, kp, lanes);
                    TileRowsTransform(w.Tile, true, lanes);
                    TileColumnsInverse(w.Tile, lanes);
                    const int32_t yEnd = std::min(g + kTileSide - 1 - r, dest.Height - 1);
                    const int32_t xEnd = std::min(k + kTileSide - 1 - r, dest.Width - 1);
                    for (int32_t y = g + r; y <= yEnd; ++y) {
                        MixRow(mix, source.PixelPtr(k + r, y), t + (y - g) * kTileSide + r,
                               dest.PixelPtr(k + r, y), xEnd - k - r + 1, w.Structure.get(), r, y - g);
                    }
                }
            });
    }
    dest.MaskBlendRows(source, kTileSide, true);
}

void ConvolveFFT64(TAImage& dest, const TAImage* source, TBWImage& kernel, int32_t adaptive,
                   int32_t transparency, bool highpass)
{
    if (source == &dest) source = nullptr;
    const bool lanes = UseFourLanes(dest);
    const double sum = kernel.Sum();
    kernel.MultiplyConstant(1.0 / ((sum != 0.0 ? sum : 1.0) * 16384.0));
    const std::unique_ptr<TBWImage> spare = dest.NewPlane(source);
    auto run = [&](TBWImage& d, const TBWImage& s) {
        ConvolveFFT64BW(d, s, kernel, adaptive, transparency, lanes, highpass);
    };
    if (dest.IsColor()) {
        run(*dest.Red, SelectRedPlane(dest, source, spare.get()));
        run(*dest.Blue, SelectBluePlane(dest, source, spare.get()));
    }
    run(*dest.Main, SelectMainPlane(dest, source, spare.get()));
}

} // namespace ov
