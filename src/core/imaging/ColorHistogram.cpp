/*
 * Counts the histograms of an image's planes into arrays supplied by the caller. Each plane is
 * counted into a private buffer slightly larger than the result, and its leading bins are then
 * copied out.
 */
#include "imaging/ColorHistogram.h"

#include "base/ParallelFor.h"
#include "base/image/TAImage.h"
#include "base/image/TBWImage.h"
#include "platform/Processor.h"

#include <algorithm>
#include <vector>

namespace ov {

namespace {

constexpr int32_t kMinBins = 10;
constexpr int32_t kMaxBins = 2049;

// The first Bins counts of Plane's histogram into Out.
void PlaneHistogram(TBWImage& plane, double lo, double hi, int32_t bins, bool floatData, bool vector,
                    std::span<uint32_t> out)
{
    // The plane's histogram needs two counters beyond its bins.
    std::vector<uint32_t> counts(static_cast<size_t>(bins) + 2);
    plane.Histogram(counts, bins, static_cast<float>(lo), static_cast<float>(hi), floatData, vector);
    // The smaller size limits the copy: a short span is not overrun, and a longer one keeps its
    // tail as it was.
    std::copy_n(counts.begin(), std::min<size_t>(static_cast<size_t>(bins), out.size()), out.begin());
}

} // namespace

void HistoGetDataIntoArrays(TAImage& image, double rangeWidth, double lowEnd, int32_t bins,
                            std::span<uint32_t> green, std::span<uint32_t> red, std::span<uint32_t> blue)
{
    // Clamping changes the bin width too: 5 bins asked for over a range of 100 are counted as 10
    // bins of width 10.
    bins = std::clamp(bins, kMinBins, kMaxBins);
    const double hi = lowEnd + rangeWidth;
    const bool floatData = image.FloatData;
    const bool vector = platform::UseSSE();
    // Cleared up front because a mono image has no red and blue planes to count.
    std::fill(red.begin(), red.end(), 0u);
    std::fill(blue.begin(), blue.end(), 0u);
    TSyncRGB sync(image.UseColorThreads());
    // Each call has its own plane, buffer and output span, so the three can overlap in time
    // without locking.
    TSyncRGB::ParCall3(
        sync, image.IsColor(),
        [&] { PlaneHistogram(*image.Main, lowEnd, hi, bins, floatData, vector, green); },
        [&] { PlaneHistogram(*image.Red, lowEnd, hi, bins, floatData, vector, red); },
        [&] { PlaneHistogram(*image.Blue, lowEnd, hi, bins, floatData, vector, blue); });
}

} // namespace ov
