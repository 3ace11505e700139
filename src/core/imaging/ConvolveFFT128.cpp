#include "base/ImageProgressHook.h"
#include "base/NumericHelpers.h"
#include "base/image/TAImage.h"
#include "imaging/ConvolveFFT.h"
#include "imaging/FFT.h"
#include "imaging/OperationFrame.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <vector>

// The 128 x 128 tiles are flattened row by row into one sequence of 16384
// values and convolved as a one-dimensional circular sequence: the kept part
// of every tile lies at least the kernel's reach from the block's edges, so
// no sum wraps into it, and one real transform of 16384 values serves a
// whole tile.

namespace ov {

namespace {

constexpr int32_t kBlock128 = 128;
constexpr int32_t kValues = kBlock128 * kBlock128;
constexpr int32_t kTableDoubles = kValues / 2;
constexpr int32_t kMaxKernel128 = 85;
constexpr int32_t kWienerReach = 49;
// The product carries the 2 / 16384 that the unscaled way back (RealFFT -2,
// n/2 x the inverse) leaves.
constexpr double kProductScale = 1.0 / 8192.0;

// The tap at offset (DX, DY) in the flattened block.
int32_t TapIndex(int32_t dx, int32_t dy)
{
    return (dy * kBlock128 + dx) & (kValues - 1);
}

// The buffers and tables of one participant.
struct TTileWork
{
    std::vector<double> Tile = std::vector<double>(kValues);
    std::vector<double> Roots = std::vector<double>(kTableDoubles);
    int32_t Scratch[kFFTScratchInts];
    TTileWork() { MakeTwiddleTable(kTableDoubles, Scratch, Roots.data()); }
};

// The filter: its spectrum, the reach that the kept part of a tile keeps from
// the block's edges, and the divisor of the result.
struct TFftFilter
{
    std::vector<double> Spectrum = std::vector<double>(kValues, 0.0);
    int32_t Reach = 1;
    double Norm = 1.0;
};

// The Wiener filter's taper over the offsets of the flattened block: 1 at the
// centre falling to 0 at radius 49, 0 beyond.
void TaperToDisc(std::vector<double>& a)
{
    const double pi = std::acos(-1.0);
    for (int32_t dy = -kBlock128 / 2 + 1; dy <= kBlock128 / 2; ++dy) {
        for (int32_t dx = -kBlock128 / 2 + 1; dx <= kBlock128 / 2; ++dx) {
            double& v = a[TapIndex(dx, dy)];
            const double r = std::sqrt(static_cast<double>(dx * dx + dy * dy));
            if (r > kWienerReach)
                v = 0.0;
            else
                v = v * 0.5 * (1.0 - std::sin((r / kWienerReach - 0.5) * pi));
        }
    }
}

TFftFilter MakeFilter(TBWImage& kernel, bool wiener, TTileWork& work)
{
    TFftFilter f;
    const int32_t kw = ClampInt(kernel.Width, 1, kMaxKernel128);
    const int32_t kh = ClampInt(kernel.Height, 1, kMaxKernel128);
    const int32_t hx = (kw - 1) / 2;
    const int32_t hy = (kh - 1) / 2;
    int32_t reach = -1;
    for (int32_t dy = -hy; dy <= hy; ++dy) {
        // The Wiener filter reads the rows bottom-up: the deconvolution
        // dialog's kernel plane holds its grid upside down.
        const int32_t row = wiener ? kh - 1 - (dy + hy) : dy + hy;
        for (int32_t dx = -hx; dx <= hx; ++dx) {
            const float v = kernel.GetPixel(dx + hx, row);
            f.Spectrum[TapIndex(dx, dy)] = v;
            if (v != 0.0f) reach = std::max({reach, std::abs(dx), std::abs(dy)});
        }
    }
    f.Reach = reach < 0 ? 1 : std::min(std::max(1, reach), std::max(hx, hy));
    f.Norm = kernel.Sum();
    RealFFT(kValues, 1, f.Spectrum.data(), work.Scratch, work.Roots.data());
    if (wiener) {
        SpectrumRegularisedInverse(kValues, f.Norm, f.Spectrum.data());
        RealFFT(kValues, -2, f.Spectrum.data(), work.Scratch, work.Roots.data());
        TaperToDisc(f.Spectrum);
        RealFFT(kValues, 1, f.Spectrum.data(), work.Scratch, work.Roots.data());
        f.Norm = f.Spectrum[0];
        f.Reach = kWienerReach;
    }
    if (f.Norm == 0.0) f.Norm = 1.0;
    return f;
}

// The source's block of 128 x 128 with its first pixel at (X0, Y0), read
// mirrored about the edge pixels.
void ReadBlock(const TBWImage& source, int32_t x0, int32_t y0, double* t)
{
    const bool inside =
        x0 >= 0 && y0 >= 0 && x0 + kBlock128 <= source.Width && y0 + kBlock128 <= source.Height;
    if (inside) {
        for (int32_t j = 0; j < kBlock128; ++j) {
            const float* row = source.PixelPtr(x0, y0 + j);
            std::copy(row, row + kBlock128, t + j * kBlock128);
        }
        return;
    }
    int32_t columns[kBlock128];
    for (int32_t i = 0; i < kBlock128; ++i)
        columns[i] = TBWImage::MirrorCoord(x0 + i, source.Width);
    for (int32_t j = 0; j < kBlock128; ++j) {
        const float* row = source.PixelPtr(0, TBWImage::MirrorCoord(y0 + j, source.Height));
        for (int32_t i = 0; i < kBlock128; ++i)
            t[j * kBlock128 + i] = row[columns[i]];
    }
}

} // namespace

bool ConvolveFFT128BW(TBWImage& dest, const TBWImage& source, TBWImage& kernel, bool direct, bool wiener)
{
    if (&dest == &source || !dest.SameSize(source) || source.Data == nullptr) return false;
    TTileWork prepare;
    const TFftFilter filter = MakeFilter(kernel, wiener, prepare);
    const int32_t m = filter.Reach;
    const double scale = 1.0 / filter.Norm;
    const int32_t step = kBlock128 - 2 * m;
    const int32_t columns = (dest.Width - 1) / step + 1;
    const int32_t rows = (dest.Height - 1) / step + 1;
    const int32_t total = columns * rows * 8;
    const TBWImage::TChannelIndex channel = dest.ChannelIndex();
    const TMaskRect bounds = dest.MaskBounds();
    std::atomic<bool> cancelled{false};
    auto work = [&](TTileWork& w, int32_t tr) {
        const int32_t top = tr * step - m;
        if (cancelled.load(std::memory_order_relaxed) || top + kBlock128 < bounds.Top || top > bounds.Bottom)
            return;
        const int32_t keptRows = std::min(step, dest.Height - tr * step);
        for (int32_t tc = 0; tc < columns; ++tc) {
            double* t = w.Tile.data();
            ReadBlock(source, tc * step - m, top, t);
            RealFFT(kValues, 1, t, w.Scratch, w.Roots.data());
            if (direct)
                SpectrumMultiply(kValues, kProductScale, t, filter.Spectrum.data());
            else
                SpectrumMultiplyConj(kValues, kProductScale, t, filter.Spectrum.data());
            RealFFT(kValues, -2, t, w.Scratch, w.Roots.data());
            const int32_t keptColumns = std::min(step, dest.Width - tc * step);
            for (int32_t j = 0; j < keptRows; ++j) {
                const double* from = t + (j + m) * kBlock128 + m;
                float* to = dest.PixelPtr(tc * step, tr * step + j);
                for (int32_t i = 0; i < keptColumns; ++i)
                    to[i] = static_cast<float>(from[i] * scale);
            }
            if (!ImageProgress(total, (columns * tr + tc) * 8, channel.Index, channel.Count)) {
                cancelled.store(true, std::memory_order_relaxed);
                return;
            }
        }
    };
    ForEachItemWithScratch(
        rows, ThreadCount(),
        [&] {
            ImageProgress(total, 0, channel.Index, channel.Count);
            return TTileWork();
        },
        work);
    dest.MaskBlendRows(source, kBlock128, false);
    return !cancelled.load();
}

bool ConvolveFFT128(TAImage& dest, const TAImage* source, TBWImage& kernel, bool direct, bool wiener)
{
    const TRunSource from(dest, source);
    return RunPlanesInTurn(dest, &from.Image(), [&](TBWImage& d, const TBWImage& s) {
        return ConvolveFFT128BW(d, s, kernel, direct, wiener);
    });
}

} // namespace ov
