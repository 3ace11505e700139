/*
 * Replaces each pixel by the median of a square, disc or ring of source pixels. MedianFilterBW
 * settles the window side and takes one of three paths: a copy for side 1, sorting kernels on row
 * spans for sides 3 and 5, gathering and quickselect above that. The ring filter computes its
 * offsets once and samples them around each pixel. The image functions pass these plane functions
 * to RunPlanesInTurn.
 */
#include "imaging/MedianFilter.h"

#include "base/ArrayMedians.h"
#include "base/NumericHelpers.h"
#include "base/image/TAImage.h"
#include "base/image/TBWImage.h"
#include "imaging/OperationFrame.h"
#include "imaging/RankLanes.h"
#include "imaging/WindowRows.h"
#include "platform/Processor.h"
#include "vcl/Rounding.h"

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

namespace ov {

namespace {

// Also sizes the row pointer array in SelectMedian, so no larger side may reach it.
constexpr int32_t kMaxSize = 99;
// Both ring limits are odd, so clamping keeps the count odd and the median a single middle value.
constexpr int32_t kMinRingPoints = 7;
constexpr int32_t kMaxRingPoints = 149;

// Sides 3 and 5 have sorting networks; larger windows select by quickselect.
constexpr int32_t kNetworkUpTo = 5;

struct TNetworkScratch
{
    explicit TNetworkScratch(int32_t half) : Window(half, half), Work(rank::kMedianScratchFloats) {}
    TWindowRows Window;
    std::vector<float> Work;
};

bool NetworkMedian(TBWImage& dest, const TBWImage& source, int32_t size, bool disc, bool progress)
{
    const rank::TRankKernels& kernels = rank::RankKernels(platform::UseSSE());
    const int32_t half = size / 2;
    return RunPlaneDriverWithScratch(
        dest, source, progress, [half] { return TNetworkScratch(half); },
        [&](TNetworkScratch& s, int32_t y, int32_t left, int32_t right) {
            s.Window.ForSpans(source, y, left, right, [&](const float* const* rows, int32_t x0, int32_t n) {
                float* out = dest.PixelPtr(x0, y);
                // Only sides 3 and 5 come here, so half is 1 or 2.
                if (half == 1)
                    kernels.Median3(rows, out, n);
                else
                    kernels.Median5(rows, out, n, disc, s.Work.data());
            });
        });
}

// Gathers each pixel's window, row segment by row segment (mirrored at the
// edges), and selects its middle value.
bool SelectMedian(TBWImage& dest, const TBWImage& source, int32_t size, bool disc, bool progress)
{
    const int32_t half = size / 2;
    const std::vector<int32_t> widths = disc ? MedianDiscHalfWidths(size) : std::vector<int32_t>(size, half);
    // Each row adds an odd number of values and the number of rows is odd, so count is odd too. A
    // square of side 7 gives 49; the disc has half-widths 1, 2, 3, 3, 3, 2, 1 and gives 37.
    int32_t count = 0;
    for (const int32_t g : widths)
        count += 2 * g + 1;
    const int32_t w = source.Width;
    return RunPlaneDriverWithScratch(
        dest, source, progress, [count] { return std::vector<float>(count); },
        [&](std::vector<float>& values, int32_t y, int32_t left, int32_t right) {
            const float* rows[kMaxSize];
            for (int32_t k = 0; k < size; ++k)
                rows[k] = source.PixelPtr(0, TBWImage::MirrorCoord(y - half + k, source.Height));
            for (int32_t x = left; x <= right; ++x) {
                float* v = values.data();
                for (int32_t k = 0; k < size; ++k) {
                    const int32_t g = widths[k];
                    // A segment wholly inside the plane is copied in one go; only near the left
                    // and right edges is each column mirrored.
                    if (x - g >= 0 && x + g < w) {
                        std::memcpy(v, rows[k] + x - g, sizeof(float) * (2 * g + 1));
                    } else {
                        for (int32_t dx = -g; dx <= g; ++dx)
                            v[dx + g] = rows[k][TBWImage::MirrorCoord(x + dx, w)];
                    }
                    // Packs the segments without gaps, so after the last row exactly count values
                    // are filled. The buffer is refilled for each pixel, whatever order the
                    // selection leaves.
                    v += 2 * g + 1;
                }
                *dest.PixelPtr(x, y) = QuickSelectMedian(values.data(), count);
            }
        });
}

} // namespace

// Setting the lowest bit rounds an even size up: 4 gives 5, 100 gives 101 and is limited to 99.
// Zero and negative sizes end at 1.
int32_t MedianWindowSize(int32_t n)
{
    return ClampInt(n | 1, 1, kMaxSize);
}

std::vector<int32_t> MedianDiscHalfWidths(int32_t size)
{
    const int32_t h = MedianWindowSize(size) / 2;
    std::vector<int32_t> widths(2 * h + 1, 0);
    // Side 1 has a single row of half-width 0 and must leave before the division by h.
    if (h == 0) return widths;
    // The extra 0.25 keeps the outermost rows from shrinking to nothing. For side 3, c is 0.8 and
    // the outer rows get sqrt(1 - 0.64) = 0.6, rounded to 1, which is the full square.
    const float c = static_cast<float>(1.0 / h * h / (h + 0.25));
    for (int32_t dy = -h; dy <= h; ++dy) {
        const float f = static_cast<float>(std::abs(dy)) * c;
        const double ff = static_cast<double>(f) * f;
        widths[dy + h] = RoundClamped(h * std::sqrt(1.0 - ff));
    }
    return widths;
}

bool MedianFilterBW(TBWImage& dest, const TBWImage& source, int32_t n, bool disc, bool progress)
{
    const int32_t size = MedianWindowSize(n);
    // Side 1 still goes through the plane driver, so progress and row limits work as for the other
    // sides.
    if (size == 1) {
        return RunPlaneDriver(dest, source, progress, [&](int32_t y, int32_t left, int32_t right) {
            for (int32_t x = left; x <= right; ++x)
                *dest.PixelPtr(x, y) = source.GetPixel(x, y);
        });
    }
    // The disc of side 3 is the full square.
    if (size <= kNetworkUpTo) return NetworkMedian(dest, source, size, disc && size == 5, progress);
    return SelectMedian(dest, source, size, disc, progress);
}

bool MedianFilter(TAImage& image, const TAImage* source, int32_t n, bool disc, bool progress)
{
    return RunPlanesInTurn(image, source, [&](TBWImage& dest, const TBWImage& from) {
        return MedianFilterBW(dest, from, n, disc, progress);
    });
}

// R = 5 gives 16, made odd as 17; R = 1 gives 3, raised to 7; R = 50 gives 157, cut to 149.
int32_t RingPointCount(int32_t r)
{
    return ClampInt(RoundClamped(r * std::numbers::pi) | 1, kMinRingPoints, kMaxRingPoints);
}

bool RingMedianFilterBW(TBWImage& dest, const TBWImage& source, int32_t r)
{
    const int32_t m = RingPointCount(r);
    float dx[kMaxRingPoints];
    float dy[kMaxRingPoints];
    // The offsets depend on R alone, so they are computed once and only read by the rows.
    for (int32_t k = 0; k < m; ++k) {
        const float a = static_cast<float>(k * 2.0 * std::numbers::pi / m);
        dx[k] = static_cast<float>(r * std::cos(static_cast<double>(a)));
        dy[k] = static_cast<float>(r * std::sin(static_cast<double>(a)));
    }
    return RunPlaneDriver(dest, source, true, [&](int32_t y, int32_t left, int32_t right) {
        float values[kMaxRingPoints];
        const float fy = static_cast<float>(y);
        for (int32_t x = left; x <= right; ++x) {
            const float fx = static_cast<float>(x);
            // Points that round to the same pixel count repeatedly: with R = 1, points 3 and 4
            // both fall on the left neighbour.
            for (int32_t k = 0; k < m; ++k)
                values[k] = source.GetPixelMirrored(RoundClamped(fx + dx[k]), RoundClamped(fy + dy[k]));
            *dest.PixelPtr(x, y) = QuickSelectMedian(values, m);
        }
    });
}

bool RingMedianFilter(TAImage& image, const TAImage* source, int32_t r)
{
    return RunPlanesInTurn(image, source, [&](TBWImage& dest, const TBWImage& from) {
        return RingMedianFilterBW(dest, from, r);
    });
}

} // namespace ov
