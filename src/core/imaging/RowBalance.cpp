/*
 * Evens out differences between neighbouring rows, in place and plane by plane. One operation
 * samples vertical pixel pairs, compares two brightness levels of the odd and even rows and remaps
 * the odd rows linearly; the other averages each row with the next. Planes are handled
 * independently, so each gets levels of its own.
 */
#include "imaging/RowBalance.h"

#include "base/NumericHelpers.h"
#include "base/Random.h"
#include "base/image/ForEachPlane.h"
#include "base/image/TAImage.h"
#include "base/image/TBWImage.h"
#include "vcl/Rounding.h"

#include <algorithm>
#include <vector>

namespace ov {

namespace {

constexpr int32_t kOddRowSamples = 10000;
constexpr int32_t kOddRowSeed = 61821;

// The sorted list's element at fraction F, the index kept inside the list.
float BalanceLevel(const std::vector<float>& sorted, double f)
{
    const int32_t n = static_cast<int32_t>(sorted.size());
    // The list must not be empty. 10000 entries at 0.3 give index 3000; a single entry at 0.95
    // rounds to 1 and is brought back to 0.
    return sorted[ClampInt(RoundClamped(f * n), 0, n - 1)];
}

void BalanceOddRowsPlane(TBWImage& plane)
{
    if (plane.Height < 2 || plane.Width < 1) return;
    const int32_t n = std::min(kOddRowSamples, plane.Count);
    std::vector<float> odd(static_cast<size_t>(n));
    std::vector<float> even(static_cast<size_t>(n));
    // A seed of its own: the draws repeat on every run, and other threads'
    // noise stays unpredictable.
    int32_t seed = kOddRowSeed;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t x = RandomLCG(plane.Width, seed);
        // One less than the height, so that row r + 1 exists. Taking both pixels from adjacent
        // rows makes the two lists sample the same parts of the picture.
        const int32_t r = RandomLCG(plane.Height - 1, seed);
        const float a = plane.GetPixelFast(x, r);
        const float b = plane.GetPixelFast(x, r + 1);
        odd[i] = r % 2 == 1 ? a : b;
        even[i] = r % 2 == 1 ? b : a;
    }
    std::sort(odd.begin(), odd.end());
    std::sort(even.begin(), even.end());
    const float o30 = BalanceLevel(odd, 0.3);
    const float o95 = BalanceLevel(odd, 0.95);
    const float e30 = BalanceLevel(even, 0.3);
    const float e95 = BalanceLevel(even, 0.95);
    // The small addend keeps the division defined when both odd levels are equal.
    const float span = o95 - o30 + 0.001f;
    for (int32_t y = 1; y < plane.Height; y += 2) {
        float* row = plane.PixelPtr(0, y);
        for (int32_t x = 0; x < plane.Width; ++x) {
            // With odd levels 100 and 300 and even levels 110 and 330, a pixel of 200 gives d =
            // 0.5 and becomes about 220. D is not limited, so values beyond the levels continue
            // along the same line.
            const float d = (row[x] - o30) / span;
            row[x] = d * e95 + (1.0f - d) * e30;
        }
    }
}

void AverageRowPairsPlane(TBWImage& plane)
{
    // Going down, the next row is still unmodified when read: 10, 20, 40 becomes 15, 30, 40. Going
    // up would carry averages from row to row.
    for (int32_t y = 0; y + 1 < plane.Height; ++y) {
        float* row = plane.PixelPtr(0, y);
        const float* next = plane.PixelPtr(0, y + 1);
        for (int32_t x = 0; x < plane.Width; ++x)
            row[x] = (row[x] + next[x]) * 0.5f;
    }
}

} // namespace

void BalanceOddRows(TAImage& image)
{
    ForEachPlane(image, BalanceOddRowsPlane);
}

void AverageRowPairs(TAImage& image)
{
    ForEachPlane(image, AverageRowPairsPlane);
}

} // namespace ov
