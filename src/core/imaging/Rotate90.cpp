#include "imaging/Rotate90.h"

#include "base/ParallelFor.h"
#include "base/image/TAImage.h"
#include "imaging/OperationFrame.h"

#include <algorithm>
#include <cstdint>
#include <numbers>

namespace ov {

namespace {

// Source columns per work item, and source rows per tile within it: a tile's
// reads and writes stay within a few kilobytes.
constexpr int32_t kBand = 32;
// Samples from which the copy takes threads, and how many at most.
constexpr int64_t kThreadSamples = 1000000;
constexpr int32_t kMaxThreads = 3;

// The destination place of source pixel (X, Y).
struct TTurn
{
    int32_t DestWidth;
    int32_t DestHeight;
    bool Direction;
    int32_t DestX(int32_t, int32_t y) const { return Direction ? DestWidth - 1 - y : y; }
    int32_t DestY(int32_t x, int32_t) const { return Direction ? x : DestHeight - 1 - x; }
};

// Band K of the planes: N source planes into N destination planes.
template <int N>
void RotateBand(TBWImage* const (&dest)[N], const TBWImage* const (&source)[N], const TTurn& turn, int32_t k)
{
    const int32_t width = source[0]->Width;
    const int32_t height = source[0]->Height;
    const int32_t x0 = k * kBand;
    const int32_t x1 = std::min(x0 + kBand, width);
    for (int32_t y0 = 0; y0 < height; y0 += kBand) {
        const int32_t y1 = std::min(y0 + kBand, height);
        for (int32_t x = x0; x < x1; ++x) {
            for (int32_t y = y0; y < y1; ++y) {
                const int32_t ox = turn.DestX(x, y);
                const int32_t oy = turn.DestY(x, y);
                for (int32_t i = 0; i < N; ++i)
                    *dest[i]->PixelPtr(ox, oy) = source[i]->GetPixelFast(x, y);
            }
        }
    }
}

// The grey value of a colour source for a mono destination: CopyPixelTo per
// pixel, which knows the weights.
void RotateBandGray(TAImage& dest, const TAImage& source, const TTurn& turn, int32_t k)
{
    const int32_t x1 = std::min((k + 1) * kBand, source.Width());
    for (int32_t y0 = 0; y0 < source.Height(); y0 += kBand) {
        const int32_t y1 = std::min(y0 + kBand, source.Height());
        for (int32_t x = k * kBand; x < x1; ++x)
            for (int32_t y = y0; y < y1; ++y)
                source.CopyPixelTo(dest, x, y, turn.DestX(x, y), turn.DestY(x, y));
    }
}

} // namespace

void CopyRotateTiled90(TAImage& dest, const TAImage& source, bool direction)
{
    if (dest.Width() != source.Height() || dest.Height() != source.Width() || &dest == &source) return;
    if (!dest.Main->IsAllocated() || !source.Main->IsAllocated()) return;
    const TTurn turn{dest.Width(), dest.Height(), direction};
    const int32_t threads = dest.SampleCount() > kThreadSamples ? std::min(ThreadCount(), kMaxThreads) : 1;
    const int32_t bands = (source.Width() + kBand - 1) / kBand;
    const auto noScratch = [] { return 0; };
    if (dest.IsColor()) {
        TBWImage* const to[3] = {dest.Main.get(), dest.Red.get(), dest.Blue.get()};
        const TBWImage* const from[3] = {source.Main.get(), &source.RedPlane(), &source.BluePlane()};
        ForEachItemWithScratch(bands, threads, noScratch,
                               [&](int, int32_t k) { RotateBand<3>(to, from, turn, k); });
    } else if (!source.IsColor()) {
        TBWImage* const to[1] = {dest.Main.get()};
        const TBWImage* const from[1] = {source.Main.get()};
        ForEachItemWithScratch(bands, threads, noScratch,
                               [&](int, int32_t k) { RotateBand<1>(to, from, turn, k); });
    } else {
        ForEachItemWithScratch(bands, threads, noScratch,
                               [&](int, int32_t k) { RotateBandGray(dest, source, turn, k); });
    }
}

void TAImage::Rotate90Into(const TAImage& source, bool direction, bool withWcs)
{
    if (Width() != source.Height() || Height() != source.Width() || &source == this) return;
    CopyRotateTiled90(*this, source, direction);
    if (source.HasActiveMask()) {
        // Allocated to be filled: every value is written.
        Mask.Allocate();
        Mask.Rotate90From(source.Mask, direction);
        Mask.UpdateBounds();
    }
    if (withWcs && source.HasWcs) {
        source.CopyInfoTo(*this, false, true, false);
        if (direction)
            RotateWcs(std::numbers::pi / 2.0, 0.0, Width() - 1.0);
        else
            RotateWcs(-std::numbers::pi / 2.0, Height() - 1.0, 0.0);
    }
}

} // namespace ov
