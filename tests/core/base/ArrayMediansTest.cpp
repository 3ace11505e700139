/*
 * Checks the median and robust mean functions against hand-worked figures, against
 * std::nth_element and against one another. Several of the functions reorder the array they are
 * given, so the tests hand over copies and keep the original for the next call or comparison.
 * Random data comes from engines with fixed seeds, and no state passes from one test to another.
 * Beyond plain results, the tests pin down empty input, sums that would overflow a float, NaN and
 * arrays of a million elements.
 */
#include "base/ArrayMedians.h"
#include "base/ArraySorts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace ov {
namespace {

// Both ends are included, so Range(1, 30) has 30 elements and V[i] = i + 1; from above to gives an
// empty vector.
std::vector<float> Range(int32_t from, int32_t to)
{
    std::vector<float> v;
    for (int32_t i = from; i <= to; ++i)
        v.push_back(static_cast<float>(i));
    return v;
}

// Shuffled so that the results cannot depend on the input being sorted.
std::vector<float> Shuffled(std::vector<float> v, uint32_t seed)
{
    std::mt19937 engine(seed);
    std::shuffle(v.begin(), v.end(), engine);
    return v;
}

// ---- Medians by sorting

TEST(MedianBySorting, MedianAndSpread)
{
    struct Case
    {
        std::vector<float> v;
        double median;
        double spread;
    };
    const Case cases[] = {
        {{}, 0.0, 0.0},
        {{7.0f}, 7.0, 0.0},
        {{9.0f, 3.0f}, 6.0, 3.0},                          // (V[1] - V[0]) / 2
        {{4.0f, 1.0f, 3.0f, 2.0f}, 2.5, 0.5},              // (V[2] - V[1]) / 2
        {{50.0f, 10.0f, 40.0f, 20.0f, 30.0f}, 30.0, 10.0}, // (V[3] - V[1]) / 2
        {{-1.0f, 1e6f, 2.0f, 0.5f, 8.0f, 3.0f}, 2.5, 3.0}, // -1 .5 2 3 8 1e6: (V[4] - V[2]) / 2
    };
    for (const Case& c : cases) {
        std::vector<float> v = c.v;
        const int32_t n = static_cast<int32_t>(v.size());
        // The start value -1 is expected by no case, so a call that left spread unwritten, for n =
        // 0 in particular, would fail.
        double spread = -1.0;
        EXPECT_DOUBLE_EQ(MedianAndSpread(v.data(), n, spread), c.median) << "n = " << n;
        EXPECT_DOUBLE_EQ(spread, c.spread) << "n = " << n;
        EXPECT_TRUE(IsSortedSingles(v.data(), n)) << "the array is left sorted";

        // A fresh copy is needed because v is sorted by now and would no longer show that
        // MedianBySort copes with unsorted input.
        std::vector<float> w = c.v;
        EXPECT_DOUBLE_EQ(MedianBySort(w.data(), n), c.median) << "n = " << n;
    }
}

TEST(MedianBySorting, EvenMedianIsComputedInDouble)
{
    // These two are neighbouring floats. Their mean 16777217 lies between them and has no float of
    // its own, so it appears only if the halving is done and returned in double.
    std::vector<float> v = {16777216.0f, 16777218.0f};
    EXPECT_DOUBLE_EQ(MedianBySort(v.data(), 2), 16777217.0);
    // 3e38 + 3e38 is beyond the largest float, about 3.4e38, so a sum in single precision would
    // give infinity.
    std::vector<float> big = {3e38f, 3e38f, 3e38f, 3e38f};
    EXPECT_DOUBLE_EQ(MedianBySort(big.data(), 4), double{3e38f});
}

// ---- Robust mean of the middle third

TEST(RobustMeanTercile, BelowTenElementsIsTheMedian)
{
    // Sorted: 1 2 3 4 5 7 8 9 1000, with 5 at V[4]. The 1000 counts only by its rank.
    const std::vector<float> nine = {9.0f, 1.0f, 8.0f, 2.0f, 7.0f, 3.0f, 1000.0f, 4.0f, 5.0f};
    std::vector<float> a = nine;
    std::vector<float> b = nine;
    double spreadA = 0.0;
    double spreadB = 0.0;
    EXPECT_DOUBLE_EQ(RobustMeanTercile(a.data(), 9, spreadA), 5.0);
    EXPECT_DOUBLE_EQ(MedianAndSpread(b.data(), 9, spreadB), 5.0);
    EXPECT_DOUBLE_EQ(spreadA, spreadB);
    double spread = -1.0;
    EXPECT_DOUBLE_EQ(RobustMeanTercile(nullptr, 0, spread), 0.0);
    EXPECT_DOUBLE_EQ(spread, 0.0);
}

TEST(RobustMeanTercile, OutliersAreMovedToBothEndsInTurn)
{
    struct Case
    {
        const char* name;
        std::vector<float> v;
        double mean;
    };
    std::vector<float> withHigh = Range(1, 29);
    withHigh.push_back(1e6f);
    // Sorted, -1e6 takes V[0] and V[11..19] is 11..19 with mean 15. Moving it to +1e25 shifts the
    // others down one place, so V[11..19] becomes 12..20 and the mean 16, the same as for 1..30.
    std::vector<float> withLow = Range(1, 29);
    withLow.push_back(-1e6f);
    // Two high outliers: the first goes to +1e25, the second to -1e25, so the
    // middle third moves down by one: V[11..19] = 11..19.
    std::vector<float> twoHigh = Range(1, 28);
    twoHigh.push_back(1e6f);
    twoHigh.push_back(2e6f);
    const Case cases[] = {
        {"1..30", Range(1, 30), 16.0},
        {"1..29 and 1e6", withHigh, 16.0},
        {"1..29 and -1e6 (first outlier goes up)", withLow, 16.0},
        {"1..28, 1e6 and 2e6", twoHigh, 15.0},
    };
    for (const Case& c : cases) {
        std::vector<float> v = Shuffled(c.v, 3);
        double spread = 0.0;
        EXPECT_DOUBLE_EQ(RobustMeanTercile(v.data(), static_cast<int32_t>(v.size()), spread), c.mean)
            << c.name;
        // Half of V[20] - V[10], for 1..30 (21 - 11) / 2 = 5. Moving an outlier shifts both by one
        // rank, which leaves the difference at 10.
        EXPECT_DOUBLE_EQ(spread, 5.0) << c.name;
    }
}

TEST(RobustMeanTercile, ValuesOnTheLimitsStay)
{
    // 0..9 and 20..29 around a middle third of 10..19: V[10] = 10, V[20] = 20,
    // d = 10, limits 0 and 30. The values 0 and 30 are on the limits and stay.
    std::vector<float> v = Range(0, 29);
    v[29] = 30.0f;
    double spread = 0.0;
    EXPECT_DOUBLE_EQ(RobustMeanTercile(v.data(), 30, spread), 15.0);
    // The mean cannot show a wrong move here: with 0 and 30 sent to opposite ends, V[11..19] would
    // still be 11..19. The extremes of the array do show it, since a moved value would stand there
    // as 1e25 or -1e25.
    EXPECT_EQ(*std::max_element(v.begin(), v.end()), 30.0f);
    EXPECT_EQ(*std::min_element(v.begin(), v.end()), 0.0f);
}

// ---- Median by selection

TEST(QuickSelectMedian, SmallCases)
{
    struct Case
    {
        std::vector<float> v;
        float median;
    };
    // Two elements give their mean (7 and 9 give 8), but a longer even count gives the lower of
    // the two middle values: 1 2 3 4 gives 2, not 2.5.
    const Case cases[] = {
        {{}, 0.0f},
        {{5.0f}, 5.0f},
        {{7.0f, 9.0f}, 8.0f},
        {{9.0f, 7.0f}, 8.0f},
        {{4.0f, 1.0f, 3.0f, 2.0f}, 2.0f},
        {{3.0f, 1.0f, 2.0f}, 2.0f},
        {{2.0f, 2.0f, 1.0f, 1.0f, 3.0f}, 2.0f},
        {{-5.0f, -1.0f, -3.0f}, -3.0f},
    };
    for (const Case& c : cases) {
        std::vector<float> v = c.v;
        EXPECT_EQ(QuickSelectMedian(v.data(), static_cast<int32_t>(v.size())), c.median)
            << "n = " << c.v.size();
    }
    std::vector<float> huge = {3e38f, 3e38f};
    EXPECT_EQ(QuickSelectMedian(huge.data(), 2), 3e38f);
}

float LowerMiddle(std::vector<float> v)
{
    // The index is 1 for 4 elements and 2 for 5. The vector must not be empty, as size() - 1 is
    // unsigned and would wrap. It is taken by value because nth_element reorders it.
    const auto k = v.begin() + (v.size() - 1) / 2;
    std::nth_element(v.begin(), k, v.end());
    return *k;
}

TEST(QuickSelectMedian, LowerMiddleLikeNthElement)
{
    std::mt19937 engine(77);
    // Sizes start at 3 because two elements give their mean, which LowerMiddle does not.
    std::uniform_int_distribution<int32_t> size(3, 400);
    std::uniform_real_distribution<float> value(-1000.0f, 1000.0f);
    std::uniform_int_distribution<int> few(0, 4);
    for (int trial = 0; trial < 600; ++trial) {
        const int32_t n = trial < 200 ? trial + 3 : size(engine);
        std::vector<float> v(n);
        // One trial in three draws from 0..4 only, so that most elements have equals.
        for (float& x : v)
            x = trial % 3 == 0 ? static_cast<float>(few(engine)) : value(engine);
        const float expected = LowerMiddle(v);
        std::vector<float> w = v;
        ASSERT_EQ(QuickSelectMedian(w.data(), n), expected) << "trial " << trial << ", n = " << n;
        std::sort(w.begin(), w.end());
        std::sort(v.begin(), v.end());
        ASSERT_EQ(w, v) << "the array is only reordered";
    }
}

TEST(MedianWithScratch, GivesTheValueOfQuickSelectMedian)
{
    std::mt19937 engine(78);
    std::uniform_int_distribution<int32_t> size(1, 3000);
    std::uniform_real_distribution<float> value(-1000.0f, 1000.0f);
    std::uniform_int_distribution<int> few(0, 4);
    for (int trial = 0; trial < 900; ++trial) {
        // The first 300 trials run through n = 0..299, which takes in the empty array, the single
        // element and the averaged pair.
        const int32_t n = trial < 300 ? trial : size(engine);
        std::vector<float> v(n);
        for (float& x : v)
            x = trial % 3 == 0 ? static_cast<float>(few(engine)) : value(engine);
        if (trial % 7 == 0) std::sort(v.begin(), v.end());
        // The copy has to be made before QuickSelectMedian reorders v, or both functions would not
        // start from the same order.
        std::vector<float> w = v;
        std::vector<float> scratch(n);
        const float expected = QuickSelectMedian(v.data(), n);
        ASSERT_EQ(MedianWithScratch(w.data(), scratch.data(), n), expected)
            << "trial " << trial << ", n = " << n;
    }
}

TEST(QuickSelectMedian, MillionValues)
{
    constexpr int32_t n = 1000000;
    std::vector<float> equal(n, 3.25f);
    EXPECT_EQ(QuickSelectMedian(equal.data(), n), 3.25f);

    std::vector<float> descending(n);
    for (int32_t i = 0; i < n; ++i)
        descending[i] = static_cast<float>(n - i);
    EXPECT_EQ(QuickSelectMedian(descending.data(), n), 500000.0f); // 1..1e6: lower middle

    std::vector<float> ascending(n + 1);
    std::iota(ascending.begin(), ascending.end(), 0.0f);
    EXPECT_EQ(QuickSelectMedian(ascending.data(), n + 1), 500000.0f);

    std::mt19937 engine(5);
    std::uniform_real_distribution<float> value(0.0f, 1.0f);
    std::vector<float> random(n);
    for (float& x : random)
        x = value(engine);
    const float expected = LowerMiddle(random);
    EXPECT_EQ(QuickSelectMedian(random.data(), n), expected);
}

TEST(QuickSelectMedian, NaNStaysInsideTheArray)
{
    // NaN compares false with everything, so a scan that relies on some element to stop it could
    // run out of the array. The 16 elements on each side would show a write there; the returned
    // value is left unchecked.
    constexpr int32_t guard = 16;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const int32_t n : {3, 4, 5, 10, 101, 1000}) {
        for (int pattern = 0; pattern < 4; ++pattern) {
            std::vector<float> v(n + 2 * guard, -7.0f);
            float* a = v.data() + guard;
            // 37 shares no factor with these sizes, so this is a permutation of 0..n-1 and never
            // holds the guard value -7.
            for (int32_t i = 0; i < n; ++i)
                a[i] = static_cast<float>((i * 37) % n);
            if (pattern == 0) std::fill(a, a + n, nan);
            if (pattern == 1) a[(n - 1) / 2] = nan;
            if (pattern == 2)
                for (int32_t i = 0; i < n; i += 2)
                    a[i] = nan;
            if (pattern == 3) a[0] = a[n - 1] = nan;
            QuickSelectMedian(a, n);
            EXPECT_EQ(std::count(v.begin(), v.begin() + guard, -7.0f), guard) << n << "/" << pattern;
            EXPECT_EQ(std::count(v.end() - guard, v.end(), -7.0f), guard) << n << "/" << pattern;
        }
    }
}

} // namespace
} // namespace ov
