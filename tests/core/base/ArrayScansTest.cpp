/*
 * Checks functions that walk once or a few times along an array: extremes and their indexes, sums
 * and means, interpolation, smoothing and ramps. Most tests run a table of small inputs whose
 * results can be worked out by hand, and the tables hold the edge cases: empty arrays, ties, NaN
 * and indexes outside the array. Some functions take a count and others an inclusive last index,
 * which the calls have to respect. Functions that change the array in place get a vector made for
 * that call or sequence of calls.
 */
#include "base/ArrayScans.h"
#include "core/support/TestNumbers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace ov {
namespace {

using test::kNaN;

int32_t Size(const std::vector<float>& v)
{
    return static_cast<int32_t>(v.size());
}

void ExpectFloats(const std::vector<float>& actual, const std::vector<float>& expected)
{
    // A differing size has to end the helper here, since the loop indexes both vectors by the size
    // of the first. EXPECT_FLOAT_EQ then allows the few last-digit units of rounding that values
    // such as 2.4 need.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_FLOAT_EQ(actual[i], expected[i]) << "index " << i;
}

// ---- Extremes

TEST(ArrayExtremes, MinMaxSingles)
{
    struct Case
    {
        std::vector<float> v;
        float min;
        float max;
    };
    // With nothing to compare, empty or NaN only, the result has min above max, which a caller can
    // test for. A NaN beside numbers is passed over, even in first place.
    const Case cases[] = {
        {{}, 1e25f, -1e25f},
        {{kNaN, kNaN}, 1e25f, -1e25f},
        {{3.0f, -2.0f, 5.0f, -2.0f}, -2.0f, 5.0f},
        {{kNaN, 1.0f, 2.0f}, 1.0f, 2.0f},
        {{4.0f}, 4.0f, 4.0f},
        // Values beyond the +-1e25 of the empty array are still found.
        {{2e25f, 3e25f}, 2e25f, 3e25f},
        {{-3e30f}, -3e30f, -3e30f},
    };
    for (const Case& c : cases) {
        float min = 0.0f;
        float max = 0.0f;
        MinMaxSingles(c.v.data(), Size(c.v), min, max);
        EXPECT_EQ(min, c.min) << "n = " << c.v.size();
        EXPECT_EQ(max, c.max) << "n = " << c.v.size();
    }
}

TEST(ArrayExtremes, MinMaxFloats)
{
    double min = 0.0;
    double max = 0.0;
    MinMaxFloats(nullptr, 0, min, max);
    EXPECT_EQ(min, 1e25);
    EXPECT_EQ(max, -1e25);
    // 1e300 is far beyond the float range, so passing through single precision on the way would
    // turn these into infinities.
    const std::vector<double> v = {0.5, -1e300, 7.25, 1e300};
    MinMaxFloats(v.data(), 4, min, max);
    EXPECT_EQ(min, -1e300);
    EXPECT_EQ(max, 1e300);
}

TEST(ArrayExtremes, IndexOfMinAndMaxTakeTheFirstOnTies)
{
    struct Case
    {
        std::vector<float> v;
        int32_t indexOfMin;
        int32_t indexOfMax;
    };
    // Empty gives -1. In 3 1 4 1 4 the minimum stands at 1 and 3 and the maximum at 2 and 4, and
    // the lower index is expected. -0.0 and 0.0 compare equal and so are a tie too.
    const Case cases[] = {
        {{}, -1, -1},
        {{5.0f}, 0, 0},
        {{3.0f, 1.0f, 4.0f, 1.0f, 4.0f}, 1, 2},
        {{2.0f, 2.0f, 2.0f}, 0, 0},
        {{-0.0f, 0.0f}, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IndexOfMinSingle(c.v.data(), Size(c.v)), c.indexOfMin);
        EXPECT_EQ(IndexOfMaxSingle(c.v.data(), Size(c.v)), c.indexOfMax);
    }
}

TEST(ArrayExtremes, IndexOfMaxIntComparesAsSingles)
{
    struct Case
    {
        std::vector<int32_t> v;
        int32_t index;
    };
    // The lone smallest int must still give index 0, not the -1 of the empty array. 16777218 has a
    // single of its own, so it does beat 16777216.
    const Case cases[] = {
        {{}, -1},
        {{std::numeric_limits<int32_t>::min()}, 0},
        {{1, 5, 5, -7}, 1},
        // 16777216 and 16777217 are the same single: a tie, so the first.
        {{16777216, 16777217}, 0},
        {{16777216, 16777218}, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IndexOfMaxInt(c.v.data(), static_cast<int32_t>(c.v.size())), c.index);
}

// ---- Sums and means

TEST(ArraySums, SumSinglesAccumulatesInSinglePrecision)
{
    EXPECT_EQ(SumSingles(nullptr, 0), 0.0f);
    const std::vector<float> simple = {1.5f, 2.5f, -1.0f};
    EXPECT_EQ(SumSingles(simple.data(), 3), 3.0f);
    // Each 3 is below half a unit of 1e8 in single precision and is lost; a
    // double sum would end at 100000016.
    const std::vector<float> v = {1e8f, 3.0f, 3.0f, 3.0f, 3.0f, 3.0f};
    EXPECT_EQ(SumSingles(v.data(), 6), 1e8f);
}

TEST(ArraySums, MeanRangeSingles)
{
    // First and Last are both included: V[1..3] is 2, 3, 4 with mean 3. For First 3 and Last 1 the
    // result is V[3] = 4.
    const std::vector<float> v = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f};
    EXPECT_DOUBLE_EQ(MeanRangeSingles(v.data(), 1, 3), 3.0);
    EXPECT_DOUBLE_EQ(MeanRangeSingles(v.data(), 0, 4), 3.0);
    EXPECT_DOUBLE_EQ(MeanRangeSingles(v.data(), 4, 4), 5.0);
    EXPECT_DOUBLE_EQ(MeanRangeSingles(v.data(), 3, 1), 4.0) << "Last below First counts as First";
    // In single precision 16777216 + 1 falls back to 16777216 and the mean would be 8388608; the
    // .5 needs a double sum.
    const std::vector<float> precise = {16777216.0f, 1.0f};
    EXPECT_DOUBLE_EQ(MeanRangeSingles(precise.data(), 0, 1), 8388608.5);
}

TEST(ArraySums, MeanExcluding2)
{
    const std::vector<float> v = {1.0f, 2.0f, 3.0f, 10.0f};
    struct Case
    {
        int32_t skip1;
        int32_t skip2;
        float mean;
    };
    // The divisor is the number of values kept: (2 + 3) / 2 = 2.5 without 0 and 3, and 16 / 4 = 4
    // when neither index exists.
    const Case cases[] = {
        {3, 3, 2.0f},   // one index named twice is left out once
        {0, 3, 2.5f},   //
        {-1, 99, 4.0f}, // indexes outside the array leave nothing out
        {2, -1, 13.0f / 3.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(MeanExcluding2(v.data(), 4, c.skip1, c.skip2), c.mean) << c.skip1 << ", " << c.skip2;
    // Both elements are left out, and the expected result is 0 rather than 0 / 0.
    EXPECT_EQ(MeanExcluding2(v.data(), 2, 0, 1), 0.0f);
    EXPECT_EQ(MeanExcluding2(nullptr, 0, 0, 1), 0.0f);
}

// ---- Neighbours

TEST(ArrayNeighbours, IndexOfMaxJump)
{
    struct Case
    {
        std::vector<float> v;
        int32_t index;
    };
    // The index is that of the element before the largest step, and falls count like rises: 1 1 -3
    // -3 has its step of 4 from V[1] to V[2]. Empty, single and constant arrays give 0, so 0 alone
    // does not tell that there is a jump.
    const Case cases[] = {
        {{0.0f, 0.0f, 5.0f, 5.0f}, 1},
        {{}, 0},
        {{3.0f}, 0},
        {{2.0f, 2.0f, 2.0f}, 0},
        {{0.0f, 4.0f, 0.0f, 4.0f}, 0}, // ties: the first
        {{1.0f, 1.0f, -3.0f, -3.0f}, 1},
        {{0.0f, 1.0f, 3.0f, 6.0f, 6.0f}, 2},
        {{5.0f, 5.0f, 5.0f, 4.0f}, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IndexOfMaxJump(c.v.data(), Size(c.v)), c.index);
}

TEST(ArrayNeighbours, InterpolateArray)
{
    const std::vector<float> v = {10.0f, 20.0f, 30.0f, 50.0f, 90.0f};
    struct Case
    {
        double x;
        float value;
    };
    // The second argument of the call is the last index, 4 for five elements. Between elements the
    // value is linear: 3.6 gives 50 + 0.6 * 40 = 74. The 1e12 cases have an integer part that does
    // not fit an int32_t.
    const Case cases[] = {
        {-3.0, 10.0f}, // before the start: V[0]
        {-0.2, 10.0f}, // k = -1 already: held, not extrapolated
        {0.0, 10.0f},  {0.2, 12.0f},   {0.5, 15.0f},  {1.5, 25.0f}, {2.25, 35.0f}, // 0.75 V[2] + 0.25 V[3]
        {3.0, 50.0f},  {3.6, 74.0f},   {3.75, 80.0f}, {4.0, 90.0f}, {4.3, 90.0f},
        {7.0, 90.0f}, // beyond Last: V[Last]
        {1e12, 90.0f}, {-1e12, 10.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(InterpolateArray(v.data(), 4, c.x), c.value) << "X = " << c.x;
    EXPECT_EQ(InterpolateArray(v.data(), 0, 3.0), 10.0f);
    EXPECT_EQ(InterpolateArray(v.data(), -1, 0.0), 0.0f) << "no element to read";
}

TEST(ArrayNeighbours, SmoothSingles3UsesTheValuesBeforeEachPass)
{
    std::vector<float> v = {0.0f, 0.0f, 10.0f, 0.0f, 0.0f};
    // The weights are 0.3, 0.4, 0.3. Using the already smoothed left neighbour would give V[2] =
    // 0.3 * 3 + 0.4 * 10 = 4.9 instead of 4. The second pass gives V[1] = 0.4 * 3 + 0.3 * 4 = 2.4.
    SmoothSingles3(v.data(), 1, 0, 4);
    ExpectFloats(v, {0.0f, 3.0f, 4.0f, 3.0f, 0.0f});
    SmoothSingles3(v.data(), 1, 0, 4);
    ExpectFloats(v, {0.0f, 2.4f, 3.4f, 2.4f, 0.0f});

    std::vector<float> twice = {0.0f, 0.0f, 10.0f, 0.0f, 0.0f};
    SmoothSingles3(twice.data(), 2, 0, 4);
    EXPECT_EQ(twice, v);

    // Only V[First..Last], and its ends keep their values.
    std::vector<float> inner = {100.0f, 0.0f, 0.0f, 10.0f, 0.0f, 0.0f, 100.0f};
    SmoothSingles3(inner.data(), 1, 1, 5);
    ExpectFloats(inner, {100.0f, 0.0f, 3.0f, 4.0f, 3.0f, 0.0f, 100.0f});
}

TEST(ArrayNeighbours, SmoothSingles3LeavesShortRangesAlone)
{
    const std::vector<float> original = {1.0f, 9.0f, 2.0f};
    // One or two elements have no inner one, so even three passes change nothing.
    for (const int32_t last : {0, 1}) {
        std::vector<float> v = original;
        SmoothSingles3(v.data(), 3, 0, last);
        EXPECT_EQ(v, original);
    }
    std::vector<float> v = original;
    SmoothSingles3(v.data(), 0, 0, 2);
    EXPECT_EQ(v, original);
    // The shortest range that changes: 0.3 * 1 + 0.4 * 9 + 0.3 * 2 = 4.5.
    SmoothSingles3(v.data(), 1, 0, 2);
    ExpectFloats(v, {1.0f, 4.5f, 2.0f});
}

TEST(ArrayNeighbours, RampSteps)
{
    struct Case
    {
        std::vector<float> v;
        int32_t first;
        int32_t last;
        std::vector<float> expected;
    };
    // A run of equal values is replaced by a straight line from its first element to the next
    // different value. In 0 0 3 3 3 9 the first run rises by 1.5 and the second by (9 - 3) / 3 =
    // 2. A run that reaches Last has no such value and stays, even if one follows beyond Last.
    const Case cases[] = {
        {{1, 1, 1, 4}, 0, 3, {1, 2, 3, 4}},
        {{1, 1, 1}, 0, 2, {1, 1, 1}},
        {{0, 0, 3, 3, 3, 9}, 0, 5, {0, 1.5f, 3, 5, 7, 9}},
        {{2, 5, 5, 5}, 0, 3, {2, 5, 5, 5}}, // the run up to Last stays
        {{4, 4, 1}, 0, 2, {4, 2.5f, 1}},
        {{7, 1, 1, 1, 4, 7}, 1, 4, {7, 1, 2, 3, 4, 7}},
        {{7, 1, 1, 1, 4, 7}, 1, 3, {7, 1, 1, 1, 4, 7}},
        {{3, 3}, 1, 1, {3, 3}},
    };
    for (const Case& c : cases) {
        std::vector<float> v = c.v;
        RampSteps(v.data(), c.first, c.last);
        ExpectFloats(v, c.expected);
    }
}

} // namespace
} // namespace ov
