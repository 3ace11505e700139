/*
 * Collapses a band of every row or column into a single value and clears the rest of the line.
 * BinFilter runs BinLines on each plane, on separate threads where the image asks for it. BinLines
 * goes through TLine, which swaps the coordinates so that the same loops serve both directions,
 * and takes the band's statistic before it overwrites the line.
 */
#include "imaging/LineBinning.h"

#include "base/ArrayMedians.h"
#include "base/ParallelFor.h"
#include "base/image/TAImage.h"

#include <cstdint>
#include <vector>

namespace ov {

namespace {

constexpr int32_t kDirectionY = 1;

// Reads, writes and the length of one line: row L for direction X, column L
// for Y.
struct TLine
{
    TBWImage& Plane;
    bool AlongX;
    int32_t Index;
    float Get(int32_t i) const { return AlongX ? Plane.GetPixel(i, Index) : Plane.GetPixel(Index, i); }
    void Set(int32_t i, float v, bool masked) const
    {
        if (AlongX)
            Plane.SetPixelMasked(i, Index, v, masked);
        else
            Plane.SetPixelMasked(Index, i, v, masked);
    }
};

// Needs count above 0, as the mean divides by it. For the median, values must hold at least count
// entries and is refilled for each line, so its order after the selection does not matter.
float BandStatistic(const TLine& line, int32_t s, int32_t count, bool median, std::vector<float>& values)
{
    if (median) {
        for (int32_t i = 0; i < count; ++i)
            values[i] = line.Get(s + i);
        return QuickSelectMedian(values.data(), count);
    }
    float sum = 0.0f;
    for (int32_t i = 0; i < count; ++i)
        sum += line.Get(s + i);
    return sum / static_cast<float>(count);
}

} // namespace

void TBWImage::BinLines(int32_t s, int32_t e, int32_t direction, bool median)
{
    if (!IsAllocated()) return;
    // Both ends count, so s = 10 and e = 14 make a band of 5; 64 bits keep extreme arguments from
    // overflowing.
    const int64_t band = static_cast<int64_t>(e) - s + 1;
    if (band > kLineBinMaxBand) return;
    // An end before the start gives an empty band, and every line then becomes 0 throughout.
    const int32_t count = band > 0 ? static_cast<int32_t>(band) : 0;
    const bool useMask = HasActiveMask();
    const bool alongX = direction != kDirectionY;
    const int32_t lines = alongX ? Height : Width;
    const int32_t length = alongX ? Width : Height;
    std::vector<float> values(median ? count : 0);
    for (int32_t l = 0; l < lines; ++l) {
        const TLine line{*this, alongX, l};
        // Each line reads only its own pixels before writing them.
        const float v = count > 0 ? BandStatistic(line, s, count, median, values) : 0.0f;
        for (int32_t i = 0; i < length; ++i)
            line.Set(i, 0.0f, useMask);
        for (int32_t i = 0; i < count; ++i)
            line.Set(s + i, v, useMask);
    }
}

void BinFilter(TAImage& image, int32_t s, int32_t e, int32_t direction, bool median)
{
    TSyncRGB sync(image.UseColorThreads());
    TSyncRGB::ParCall3(
        sync, image.IsColor(), [&] { image.Main->BinLines(s, e, direction, median); },
        [&] { image.Red->BinLines(s, e, direction, median); },
        [&] { image.Blue->BinLines(s, e, direction, median); });
}

} // namespace ov
