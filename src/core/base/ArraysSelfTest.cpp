#include "base/ArraysSelfTest.h"

#include "base/ArrayScans.h"
#include "base/ArraySorts.h"
#include "base/Random.h"
#include "base/TimeUTC.h"
#include "vcl/Rounding.h"

#include <cmath>
#include <vector>

namespace ov {

namespace {

constexpr int32_t kLargestSize = 5979;
constexpr int32_t kDateSeedOffset = 264914081;

// Today's local date as a date-time value (whole days since 1899-12-30).
double LocalDateValue()
{
    return std::floor(NowUTC() + LocalUTCOffset());
}

} // namespace

bool LibArraysSelfTest()
{
    return LibArraysSelfTest(RoundClamped(LocalDateValue()) + kDateSeedOffset);
}

bool LibArraysSelfTest(int32_t seed)
{
    TRandom113 random;
    random.Seed(seed);
    std::vector<float> values(kLargestSize);
    for (int32_t n = 1; n <= kLargestSize; ++n) {
        // The small sizes, where the sort changes strategy, always; of the
        // others one in eight.
        if (n > 100 && n < kLargestSize && (random.Next() & 7) != 0) continue;
        // b > 0 lets values fall below zero and plants a -0.0, b <= 0 keeps
        // them all non-negative: both comparison paths of the sort are run.
        const float b = static_cast<float>(random.NextFloat() - 0.2);
        double sum = 0.0;
        for (int32_t i = 0; i < n; ++i) {
            float x = static_cast<float>((random.NextFloat() - b) * 100000.0);
            if (i == 8) x = 0.0f;
            if (i == 12 && b > 0.0f) x = -0.0f;
            values[i] = x;
            sum += x;
        }
        if (std::fabs(SumSingles(values.data(), n) - sum) > n * 0.5) return false;
        SortSingles(values.data(), n);
        if (!IsSortedSingles(values.data(), n)) return false;
    }
    return true;
}

} // namespace ov
