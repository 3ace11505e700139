/*
 * Checks the float and integer sorts, the selector TSortedSingles and their helpers against
 * std::sort on generated data. Tables of named wrappers give the sorts one call form, and the
 * tests cross them with kinds of data and with sizes around the points where the algorithms change
 * over. A result has to have the right values in order and also be a permutation of the input,
 * which is compared by bit patterns so that signed zeros and NaN count as well. Range tests
 * surround the data with guard elements to show that nothing outside is written. The expected
 * order is always taken from a copy made before the call, because the sorts work in place.
 */
#include "base/ArraySorts.h"
#include "core/support/TestNumbers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace ov {
namespace {

using test::kNaN;

// The kinds of test data, shared by MakeSingles and MakeInts. The integer version does not tell
// all of them apart.
enum class Kind
{
    Positive,
    Mixed,
    FewDistinct,
    SignedZeros,
    Descending
};

std::string KindName(Kind kind)
{
    switch (kind) {
    case Kind::Positive:
        return "positive";
    case Kind::Mixed:
        return "mixed sign";
    case Kind::FewDistinct:
        return "few distinct";
    case Kind::SignedZeros:
        return "signed zeros";
    case Kind::Descending:
        return "descending";
    }
    // Reached only by a value that is none of the enumerators.
    return "";
}

// The same kind, n and seed give the same data again, so a failure named by its trace can be
// repeated. Descending ignores the seed and gives n, n-1, ... 1.
std::vector<float> MakeSingles(Kind kind, int32_t n, uint32_t seed)
{
    std::mt19937 engine(seed);
    std::uniform_real_distribution<float> uniform(0.0f, 65535.0f);
    std::uniform_int_distribution<int> small(-3, 3);
    std::vector<float> v(n);
    for (int32_t i = 0; i < n; ++i) {
        switch (kind) {
        case Kind::Positive:
            v[i] = uniform(engine);
            break;
        case Kind::Mixed:
            // The range becomes -20000 to 45535, so that roughly three values in ten are negative.
            v[i] = uniform(engine) - 20000.0f;
            break;
        case Kind::FewDistinct:
            v[i] = static_cast<float>(small(engine));
            break;
        case Kind::SignedZeros: {
            const int r = small(engine);
            // Of the seven equally likely draws three give -0.0, one gives +0.0 and the rest give
            // 1, 2 and 3. Many zeros of both signs, equal as floats but different as bits, end up
            // next to each other.
            v[i] = r < 0 ? -0.0f : r == 0 ? 0.0f : static_cast<float>(r);
            break;
        }
        case Kind::Descending:
            v[i] = static_cast<float>(n - i);
            break;
        }
    }
    return v;
}

// Element-wise equal as values (-0.0 equals 0.0), all elements compared.
void ExpectSameValues(const std::vector<float>& actual, const std::vector<float>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    // All mismatches are counted but only the first five are reported, so one broken sort of a
    // large array does not flood the output. The negated == also counts a NaN as a mismatch.
    int32_t mismatches = 0;
    for (size_t i = 0; i < actual.size(); ++i)
        if (!(actual[i] == expected[i]) && ++mismatches <= 5)
            ADD_FAILURE() << "index " << i << ": " << actual[i] << " instead of " << expected[i];
    EXPECT_EQ(mismatches, 0);
}

// Two arrays give the same result exactly when one is a permutation of the other, bit for bit.
// Comparing floats would not do: -0.0 could turn into 0.0 unnoticed, and NaN is unequal even to
// itself. The order is that of unsigned integers and has no meaning for the float values.
std::vector<uint32_t> SortedBits(const std::vector<float>& v)
{
    std::vector<uint32_t> bits(v.size());
    for (size_t i = 0; i < v.size(); ++i)
        bits[i] = std::bit_cast<uint32_t>(v[i]);
    std::sort(bits.begin(), bits.end());
    return bits;
}

// Among these are both sides of two limits tested further down: 40 and 41, where the coarse pass
// begins to work, and 50 and 51, where SortSingles begins with the quicksort. The empty array is
// included, so tests that compute n - 1 as an unsigned index must skip it.
const int32_t kSizes[] = {0, 1, 2, 3, 39, 40, 41, 46, 47, 50, 51, 52, 69, 70, 71, 100, 1000, 4099};
const Kind kKinds[] = {Kind::Positive, Kind::Mixed, Kind::FewDistinct, Kind::SignedZeros, Kind::Descending};

// ---- SortSingles and the complete quicksort against std::sort

struct FloatSorter
{
    const char* name;
    std::function<void(float*, int32_t)> sort;
};

// The quicksorts take inclusive bounds, hence n - 1. For n = 0 they get the range 0..-1 and have
// to accept it as empty. Other tests pick entries by index, so the order of this table matters.
const FloatSorter kFloatSorters[] = {
    {"SortSingles", [](float* v, int32_t n) { SortSingles(v, n); }},
    {"QuickSortSingles", [](float* v, int32_t n) { QuickSortSingles(v, 0, n - 1); }},
    {"QuickSortSinglesPaired",
     [](float* v, int32_t n) {
         // The companion is only there to satisfy the call; PairedSortCarriesTheCompanion checks
         // its contents.
         std::vector<float> w(n);
         QuickSortSinglesPaired(v, w.data(), 0, n - 1);
     }},
    {"InsertionSortSingles", [](float* v, int32_t n) { InsertionSortSingles(v, n); }},
};

TEST(FloatSorts, MatchStdSortAcrossSizesAndData)
{
    for (const FloatSorter& sorter : kFloatSorters) {
        for (const Kind kind : kKinds) {
            for (const int32_t n : kSizes) {
                SCOPED_TRACE(std::string(sorter.name) + ", " + KindName(kind) + ", n = " + std::to_string(n));
                std::vector<float> v = MakeSingles(kind, n, 1000 + n);
                std::vector<float> expected = v;
                std::sort(expected.begin(), expected.end());
                sorter.sort(v.data(), n);
                // Values are compared first because the order among -0.0 and 0.0 may differ from
                // that of std::sort. The bits are then compared as a set, which catches a zero
                // that changed sign or a value written twice.
                ExpectSameValues(v, expected);
                EXPECT_EQ(SortedBits(v), SortedBits(expected)) << "not a permutation of the input";
            }
        }
    }
}

// Positions asked in any order, repeated, at the ends and side by side give
// the values of the sorted array, and the array stays a permutation.
TEST(FloatSorts, SortedSinglesSelectTheSortedValues)
{
    for (const Kind kind : kKinds) {
        for (const int32_t n : kSizes) {
            // An empty array has no position to ask, and last would wrap to the largest size_t.
            if (n == 0) continue;
            SCOPED_TRACE(KindName(kind) + ", n = " + std::to_string(n));
            std::vector<float> v = MakeSingles(kind, n, 2000 + n);
            std::vector<float> expected = v;
            std::sort(expected.begin(), expected.end());
            const size_t last = static_cast<size_t>(n) - 1;
            // The two conditionals keep neighbours inside small arrays: for n = 1 last / 2 + 1
            // would be 1, beyond last = 0, and last / 3 - 1 would wrap.
            const size_t asked[] = {
                last / 2, last / 4, (3 * last) / 4, last / 2 + 1 > last ? last : last / 2 + 1, last / 2,
                0,        last,     last / 3,       last / 3 == 0 ? 0 : last / 3 - 1};
            TSortedSingles sorted(v);
            for (const size_t k : asked)
                EXPECT_EQ(sorted.At(k), expected[k]) << "position " << k;
            EXPECT_EQ(SortedBits(v), SortedBits(expected)) << "not a permutation of the input";
        }
    }
}

// Runs of neighbours on both sides of a fixed position, as the background
// estimate asks them (median, quartiles, then three around a middle rank),
// and the later selections between them, still give the sorted values.
TEST(FloatSorts, SortedSinglesNeighboursOfFixedPositions)
{
    for (const Kind kind : kKinds) {
        for (const int32_t n : kSizes) {
            // mid - 2 and mid + 3 need room on both sides. For n = 3 mid is 1, so mid - 2 would
            // wrap and mid + 3 = 4 lie beyond last = 2.
            if (n < 8) continue;
            SCOPED_TRACE(KindName(kind) + ", n = " + std::to_string(n));
            std::vector<float> v = MakeSingles(kind, n, 3000 + n);
            std::vector<float> expected = v;
            std::sort(expected.begin(), expected.end());
            const size_t last = static_cast<size_t>(n) - 1, mid = last / 2;
            // The order of the questions is part of the test: the fixed positions come first, and
            // the later ones fall right beside them or at the ends, in stretches that earlier
            // answers have already narrowed down.
            const size_t asked[] = {mid,      last / 4, 3 * last / 4, mid - 1, mid - 2,
                                    mid + 1,  mid + 2,  mid + 3,      1,       0,
                                    last - 1, last,     mid / 2 + 1};
            TSortedSingles sorted(v);
            for (const size_t k : asked)
                EXPECT_EQ(sorted.At(k), expected[k]) << "position " << k;
            EXPECT_EQ(SortedBits(v), SortedBits(expected)) << "not a permutation of the input";
        }
    }
}

// Large ranges are first split by two values of a spread-out sample. The
// values the sample reads are planted so that it brackets the wrong place
// (all of them one value below, above or amid the rest, or a gradient
// against it), which must cost time only, never the answer.
TEST(FloatSorts, SortedSinglesWhereTheSampleMisleads)
{
    enum class Plant
    {
        None,
        AllLow,
        AllHigh,
        AllMiddle,
        Gradient
    };
    const Plant plants[] = {Plant::None, Plant::AllLow, Plant::AllHigh, Plant::AllMiddle, Plant::Gradient};
    for (const Plant plant : plants) {
        for (const int32_t n : {2047, 2048, 2049, 10000, 65537}) {
            for (const Kind kind : kKinds) {
                SCOPED_TRACE(KindName(kind) + ", n = " + std::to_string(n) + ", plant " +
                             std::to_string(static_cast<int>(plant)));
                std::vector<float> v = MakeSingles(kind, n, 4000 + n);
                // The positions the selection samples: 1024 spread evenly, or
                // one in 32 of a smaller range.
                const int64_t size = std::min<int64_t>(1024, n / 32);
                for (int64_t j = 0; j < size; ++j) {
                    // The middle of the j-th of size equal stretches: for n = 2048 and 64 samples
                    // the positions are 16, 48, ... 2032. This has to agree with the positions the
                    // selection reads; otherwise the planted values miss the sample and the test
                    // still passes without testing anything special.
                    const auto i = static_cast<size_t>((2 * j + 1) * n / (2 * size));
                    switch (plant) {
                    case Plant::None:
                        break;
                    case Plant::AllLow:
                        // Below all that MakeSingles produces, as 1e30 in the next case is above
                        // it.
                        v[i] = -1e30f;
                        break;
                    case Plant::AllHigh:
                        v[i] = 1e30f;
                        break;
                    case Plant::AllMiddle:
                        v[i] = 1.5f;
                        break;
                    case Plant::Gradient:
                        // Falls as the index rises, for n = 2048 from 203200 at position 16 to
                        // 1600 at position 2032, whatever the data in between does.
                        v[i] = static_cast<float>(n - static_cast<int64_t>(i)) * 100.0f;
                        break;
                    }
                }
                // Taken only now, since the planted values belong to the input.
                std::vector<float> expected = v;
                std::sort(expected.begin(), expected.end());
                const size_t last = static_cast<size_t>(n) - 1, mid = last / 2;
                const size_t asked[] = {mid, last / 4, 3 * last / 4, mid - 1, mid + 1, 0, last, last / 100};
                TSortedSingles sorted(v);
                for (const size_t k : asked)
                    EXPECT_EQ(sorted.At(k), expected[k]) << "position " << k;
                EXPECT_EQ(SortedBits(v), SortedBits(expected)) << "not a permutation of the input";
            }
        }
    }
}

TEST(FloatSorts, NonNegativeDataSortBitExact)
{
    // The bit-pattern path orders +0.0 and every positive value exactly as
    // std::sort does.
    for (const int32_t n : {51, 1000, 100000}) {
        std::vector<float> v = MakeSingles(Kind::Positive, n, 7);
        // Zero, infinity and the smallest positive value are the ends of the non-negative range.
        // Read as integers, non-negative floats keep their order, so these must land in the same
        // places by either comparison.
        v[n / 2] = 0.0f;
        v[n / 3] = std::numeric_limits<float>::infinity();
        v[n / 4] = std::numeric_limits<float>::denorm_min();
        std::vector<float> expected = v;
        std::sort(expected.begin(), expected.end());
        SortSingles(v.data(), n);
        EXPECT_EQ(SortedBits(v), SortedBits(expected));
        // The set comparison above says nothing about order. Without a -0.0 in the data equal
        // values have equal bits, so there is just one correct result and it can be compared bit
        // by bit.
        EXPECT_TRUE(std::equal(v.begin(), v.end(), expected.begin(), [](float a, float b) {
            return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
        }));
    }
}

TEST(FloatSorts, FiftyElementsOnlyInsertionSortFiftyOneQuicksortFirst)
{
    // Equal keys keep their order in the stable insertion sort, while the
    // partition of the quicksort exchanges equal keys from both ends: a -0.0
    // in front of +0.0s stays in front for 50 elements and moves to the back
    // for 51.
    for (const int32_t n : {50, 51}) {
        std::vector<float> v(n, 0.0f);
        v[0] = -0.0f;
        SortSingles(v.data(), n);
        // Searched by sign bit, as == cannot tell -0.0 from the zeros around it.
        const auto negative = std::find_if(v.begin(), v.end(), [](float x) { return std::signbit(x); });
        ASSERT_NE(negative, v.end());
        // Expected at index 0 for 50 elements and at index 50 for 51. Changing the limit or the
        // way the partition treats equal keys changes this result although the array counts as
        // sorted either way.
        EXPECT_EQ(negative - v.begin(), n == 50 ? 0 : n - 1) << "n = " << n;
        EXPECT_EQ(std::count_if(v.begin(), v.end(), [](float x) { return std::signbit(x); }), 1);
    }
}

TEST(FloatSorts, NegativeZeroAmongPositivesUsesFloatComparison)
{
    // With float comparisons -0.0 and 0.0 are equal and the stable insertion
    // sort keeps them in input order; compared as bit patterns -0.0 would be
    // the smallest integer and come first.
    std::vector<float> v = {3.0f, 0.0f, 1.0f, -0.0f, 2.0f};
    // The +0.0 stands at index 1 and the -0.0 at index 3 of the input, so they are expected at 0
    // and 1 in that order.
    SortSingles(v.data(), 5);
    EXPECT_FALSE(std::signbit(v[0]));
    EXPECT_TRUE(std::signbit(v[1]));
    EXPECT_EQ(v[0], 0.0f);
    EXPECT_EQ(v[2], 1.0f);
    EXPECT_EQ(v[4], 3.0f);

    // This array is too long for the insertion sort alone. Equal keys may change places here, so
    // only the values of the two leading zeros are checked, not their signs.
    std::vector<float> large = MakeSingles(Kind::Positive, 5000, 11);
    large[4000] = -0.0f;
    large[17] = 0.0f;
    SortSingles(large.data(), 5000);
    EXPECT_TRUE(IsSortedSingles(large.data(), 5000));
    EXPECT_EQ(large[0], 0.0f);
    EXPECT_EQ(large[1], 0.0f);
    EXPECT_GT(large[2], 0.0f);
}

TEST(FloatSorts, AllNonNegativeSinglesLooksAtTheSignBit)
{
    struct Case
    {
        std::vector<float> v;
        bool expected;
    };
    // A test for x < 0 would miss -0.0 and a NaN with its sign bit set. A positive NaN and
    // infinity pass, because only the sign bit counts.
    const Case cases[] = {
        {{}, true},
        {{0.0f}, true},
        {{-0.0f}, false},
        {{1.0f, 2.0f, -0.0f}, false},
        {{1.0f, -1e-30f}, false},
        {{std::numeric_limits<float>::infinity(), kNaN}, true},
        {{1.0f, -kNaN}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AllNonNegativeSingles(c.v.data(), static_cast<int32_t>(c.v.size())), c.expected);
    // A negative count is treated as empty and the null pointer is not read.
    EXPECT_TRUE(AllNonNegativeSingles(nullptr, -5));

    // A negative value deep in a long array, past the first blocks.
    std::vector<float> v(10000, 1.0f);
    EXPECT_TRUE(AllNonNegativeSingles(v.data(), 10000));
    v[9999] = -1.0f;
    EXPECT_FALSE(AllNonNegativeSingles(v.data(), 10000));
    // The negative value sits just behind the 9999 elements asked for and must not influence the
    // answer.
    EXPECT_TRUE(AllNonNegativeSingles(v.data(), 9999));
}

TEST(FloatSorts, InsertionSortsAreStable)
{
    std::vector<float> v = {0.0f, 2.0f, -0.0f, 1.0f, 0.0f, -0.0f};
    InsertionSortSingles(v.data(), 6);
    // The signs in input order of the zeros at 0, 2, 4 and 5. Since all four compare equal, a
    // stable sort keeps exactly this pattern.
    const bool signs[] = {false, true, false, true};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(v[i], 0.0f);
        EXPECT_EQ(std::signbit(v[i]), signs[i]) << "index " << i;
    }
    EXPECT_EQ(v[4], 1.0f);
    EXPECT_EQ(v[5], 2.0f);

    std::vector<float> positive = MakeSingles(Kind::Positive, 300, 5);
    std::vector<float> expected = positive;
    std::sort(expected.begin(), expected.end());
    // The data is non-negative, for which the order of the bit patterns is also the order of the
    // values.
    InsertionSortSinglesBits(positive.data(), 300);
    ExpectSameValues(positive, expected);
}

// ---- Large and adversarial inputs: no stack overflow, no quadratic time

TEST(FloatSorts, MillionEqualDescendingAndAscendingValues)
{
    constexpr int32_t n = 1000000;
    // Only SortSingles and QuickSortSingles, by their index in the table. An insertion sort would
    // need about n * n / 2 = 5e11 moves for the descending array.
    for (const FloatSorter& sorter : {kFloatSorters[0], kFloatSorters[1]}) {
        SCOPED_TRACE(sorter.name);
        std::vector<float> equal(n, 42.5f);
        sorter.sort(equal.data(), n);
        EXPECT_EQ(std::count(equal.begin(), equal.end(), 42.5f), n);

        // The sign turns n..1 into -n..-1, which already ascends but is negative throughout. The
        // first element must therefore be 1 or -n.
        for (const float sign : {1.0f, -1.0f}) {
            std::vector<float> v(n);
            for (int32_t i = 0; i < n; ++i)
                v[i] = sign * static_cast<float>(n - i);
            sorter.sort(v.data(), n);
            EXPECT_TRUE(IsSortedSingles(v.data(), n));
            EXPECT_EQ(v.front(), sign > 0 ? 1.0f : -static_cast<float>(n));
        }

        std::vector<float> ascending(n);
        for (int32_t i = 0; i < n; ++i)
            ascending[i] = static_cast<float>(i);
        sorter.sort(ascending.data(), n);
        EXPECT_TRUE(IsSortedSingles(ascending.data(), n));
    }
}

// ---- The coarse pass

TEST(FloatSorts, CoarsePassLeavesOnlyShortUnsortedRanges)
{
    constexpr int32_t n = 20000;
    for (const bool bits : {false, true}) {
        SCOPED_TRACE(bits ? "bits" : "float");
        // Distinct values in random order, negative ones for the float path.
        std::vector<float> v(n);
        // The values must be distinct, because each one's final place is looked up below and equal
        // values would all find the first of their places. For bits they run from 0 up, otherwise
        // from -15000 to 14998.5.
        for (int32_t i = 0; i < n; ++i)
            v[i] = static_cast<float>(bits ? i : i - n / 2) * 1.5f;
        std::shuffle(v.begin(), v.end(), std::mt19937(21));
        std::vector<float> sorted = v;
        std::sort(sorted.begin(), sorted.end());
        if (bits)
            QuickSortSinglesCoarseBits(v.data(), 0, n - 1);
        else
            QuickSortSinglesCoarse(v.data(), 0, n - 1);
        // Every value ends in a range of at most 40 elements that holds
        // exactly the values belonging there.
        int32_t worst = 0;
        for (int32_t i = 0; i < n; ++i) {
            // The index the value has in the fully sorted array. Its distance from i is how far
            // the coarse pass left it from home.
            const auto at = std::lower_bound(sorted.begin(), sorted.end(), v[i]) - sorted.begin();
            worst = std::max(worst, static_cast<int32_t>(std::abs(at - i)));
        }
        // Two places in the same range of 40 elements are at most 39 apart, so a larger distance
        // means that a value ended in the wrong range.
        EXPECT_LE(worst, 39);
        // Without this a pass that sorted everything would meet the limit too.
        EXPECT_GT(worst, 0) << "the short ranges are left for the insertion sort";
    }
}

TEST(FloatSorts, CoarsePassStartsAtFortyOneElements)
{
    for (const int32_t count : {40, 41}) {
        // Descending data is out of order throughout, so that work done on it shows as a change.
        // 40 elements must come back untouched and 41 must not.
        std::vector<float> v = MakeSingles(Kind::Descending, count, 0);
        const std::vector<float> before = v;
        QuickSortSinglesCoarse(v.data(), 0, count - 1);
        EXPECT_EQ(v == before, count == 40) << count << " elements";
        std::vector<float> w = before;
        QuickSortSinglesCoarseBits(w.data(), 0, count - 1);
        EXPECT_EQ(w == before, count == 40) << count << " elements, bits";
    }
}

// ---- Ranges: nothing outside Lo..Hi is touched, NaN or not

struct RangeSorter
{
    const char* name;
    std::function<void(float*, int32_t, int32_t)> sort;
    // False for the coarse passes, which leave short ranges unsorted. For them the range test
    // checks the guards only.
    bool sortsCompletely;
};

// All entries take inclusive bounds into the whole array. Sorts that expect a count get the
// address of the first element and hi - lo + 1, so 64..108 becomes 45 elements.
const RangeSorter kRangeSorters[] = {
    {"QuickSortSingles", [](float* v, int32_t lo, int32_t hi) { QuickSortSingles(v, lo, hi); }, true},
    {"QuickSortSinglesCoarse", [](float* v, int32_t lo, int32_t hi) { QuickSortSinglesCoarse(v, lo, hi); },
     false},
    {"QuickSortSinglesCoarseBits",
     [](float* v, int32_t lo, int32_t hi) { QuickSortSinglesCoarseBits(v, lo, hi); }, false},
    {"SortSingles", [](float* v, int32_t lo, int32_t hi) { SortSingles(v + lo, hi - lo + 1); }, true},
    {"InsertionSortSingles",
     [](float* v, int32_t lo, int32_t hi) { InsertionSortSingles(v + lo, hi - lo + 1); }, true},
    {"QuickSortSinglesPaired",
     [](float* v, int32_t lo, int32_t hi) {
         // Sized hi + 1 so that the indexes lo..hi are valid in the companion as well.
         std::vector<float> w(hi + 1);
         QuickSortSinglesPaired(v, w.data(), lo, hi);
     },
     true},
};

TEST(FloatSorts, SortOnlyTheirRange)
{
    constexpr int32_t guard = 64;
    for (const RangeSorter& sorter : kRangeSorters) {
        for (const int32_t n : {1, 2, 45, 300, 5000}) {
            SCOPED_TRACE(std::string(sorter.name) + ", n = " + std::to_string(n));
            // The values in the range lie between 0 and 65535. The guards, larger in front and
            // smaller behind, are on the wrong side of them, so a sort that strayed over a bound
            // would find elements to exchange and the change would show.
            std::vector<float> v = MakeSingles(Kind::Positive, n + 2 * guard, n);
            for (int32_t i = 0; i < guard; ++i)
                v[i] = 1e6f + i; // above every value in range
            for (int32_t i = 0; i < guard; ++i)
                v[guard + n + i] = -1.0f - i; // below every value
            const std::vector<float> before = v;
            sorter.sort(v.data(), guard, guard + n - 1);
            EXPECT_TRUE(std::equal(v.begin(), v.begin() + guard, before.begin()));
            EXPECT_TRUE(std::equal(v.end() - guard, v.end(), before.end() - guard));
            if (sorter.sortsCompletely) {
                EXPECT_TRUE(IsSortedSingles(v.data() + guard, n));
            }
        }
    }
}

TEST(FloatSorts, NaNStaysInsideTheRange)
{
    // The order is free for NaN, but every sort must keep to its range and
    // only permute the elements in it.
    constexpr int32_t guard = 64;
    const float guardValue = 7.0f;
    std::vector<std::vector<float>> inputs;
    for (const int32_t n : {3, 41, 51, 200, 3000}) {
        // Four inputs for each size: NaN throughout, NaN in the middle element, NaN in every third
        // place, and NaN at both ends. They disturb comparisons at different points, as NaN is
        // neither less than, greater than nor equal to anything.
        inputs.push_back(std::vector<float>(n, kNaN));
        std::vector<float> pivotNaN = MakeSingles(Kind::Positive, n, 1);
        pivotNaN[(n - 1) / 2] = kNaN;
        inputs.push_back(pivotNaN);
        std::vector<float> scattered = MakeSingles(Kind::Mixed, n, 2);
        // The sign alternates: -NaN at 0, NaN at 3, -NaN at 6. This matters to code that looks at
        // the sign bit or compares bit patterns.
        for (int32_t i = 0; i < n; i += 3)
            scattered[i] = i % 2 ? kNaN : -kNaN;
        inputs.push_back(scattered);
        std::vector<float> ends = MakeSingles(Kind::Descending, n, 0);
        ends.front() = kNaN;
        ends.back() = kNaN;
        inputs.push_back(ends);
    }
    for (const RangeSorter& sorter : kRangeSorters) {
        for (size_t c = 0; c < inputs.size(); ++c) {
            SCOPED_TRACE(std::string(sorter.name) + ", input " + std::to_string(c));
            const std::vector<float>& input = inputs[c];
            const int32_t n = static_cast<int32_t>(input.size());
            std::vector<float> v(n + 2 * guard, guardValue);
            std::copy(input.begin(), input.end(), v.begin() + guard);
            sorter.sort(v.data(), guard, guard + n - 1);
            EXPECT_EQ(std::count(v.begin(), v.begin() + guard, guardValue), guard);
            EXPECT_EQ(std::count(v.end() - guard, v.end(), guardValue), guard);
            // Only the set of bit patterns is compared. Sorted order is not defined with NaN
            // present, and == would fail for an unchanged NaN.
            EXPECT_EQ(SortedBits(std::vector<float>(v.begin() + guard, v.end() - guard)), SortedBits(input));
        }
    }
}

TEST(FloatSorts, PairedSortCarriesTheCompanion)
{
    for (const int32_t n : {2, 47, 1000, 30000}) {
        // The scaled key plus i % 977 stays below 16777216 in size, so it is exact in a float. For
        // the larger n some keys occur more than once, which tests the companion among ties.
        std::vector<float> v = MakeSingles(Kind::FewDistinct, n, 9);
        for (int32_t i = 0; i < n; ++i)
            v[i] = v[i] * 100000.0f + static_cast<float>(i % 977);
        const std::vector<float> original = v;
        std::vector<float> w(n);
        // The companion starts as the index of each element, so afterwards w[i] tells where v[i]
        // came from.
        for (int32_t i = 0; i < n; ++i)
            w[i] = static_cast<float>(i);
        QuickSortSinglesPaired(v.data(), w.data(), 0, n - 1);
        EXPECT_TRUE(IsSortedSingles(v.data(), n));
        for (int32_t i = 0; i < n; ++i)
            ASSERT_EQ(v[i], original[static_cast<int32_t>(w[i])]) << "n = " << n;
        // The check above would accept one index used twice among equal keys. Sorted, the
        // companion must be 0..n-1 again, with each index present once.
        std::vector<float> wSorted = w;
        std::sort(wSorted.begin(), wSorted.end());
        for (int32_t i = 0; i < n; ++i)
            ASSERT_EQ(wSorted[i], static_cast<float>(i));
    }
}

TEST(FloatSorts, IsSortedSingles)
{
    struct Case
    {
        std::vector<float> v;
        bool expected;
    };
    // Equal neighbours count as sorted, and so do zeros of different sign.
    const Case cases[] = {
        {{}, true},
        {{5.0f}, true},
        {{1.0f, 1.0f, 2.0f}, true},
        {{2.0f, 1.0f}, false},
        {{1.0f, 3.0f, 2.0f}, false},
        {{-0.0f, 0.0f, -0.0f}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsSortedSingles(c.v.data(), static_cast<int32_t>(c.v.size())), c.expected);
}

TEST(FloatSorts, SwapSingle)
{
    float a = 1.5f;
    float b = -0.0f;
    SwapSingle(a, b);
    // Looks at the sign bit because a == -0.0f would also hold for a +0.0, and a lost sign would
    // go unnoticed.
    EXPECT_TRUE(std::signbit(a));
    EXPECT_EQ(b, 1.5f);
}

// ---- Integer sorts

std::vector<int32_t> MakeInts(Kind kind, int32_t n, uint32_t seed)
{
    std::mt19937 engine(seed);
    std::uniform_int_distribution<int32_t> full(std::numeric_limits<int32_t>::min(),
                                                std::numeric_limits<int32_t>::max());
    std::uniform_int_distribution<int32_t> small(-3, 3);
    std::vector<int32_t> v(n);
    for (int32_t i = 0; i < n; ++i) {
        switch (kind) {
        case Kind::Descending:
            v[i] = n - i;
            break;
        case Kind::FewDistinct:
        // Integers have no signed zero, so this kind gives the same data as FewDistinct.
        case Kind::SignedZeros:
            v[i] = small(engine);
            break;
        // Positive arrives here too and gets the full range, negative numbers included.
        default:
            v[i] = full(engine);
        }
    }
    // The largest int in front and the smallest at the back are both as far from their places as
    // possible. Comparing them by subtraction would overflow.
    if (n > 2 && kind == Kind::Mixed) {
        v[0] = std::numeric_limits<int32_t>::max();
        v[n - 1] = std::numeric_limits<int32_t>::min();
    }
    return v;
}

struct IntSorter
{
    const char* name;
    std::function<void(int32_t*, int32_t)> sort;
};

// Brings counts and inclusive bounds to one form, as kFloatSorters does. The insertion sort has to
// stay last, since the million-element test takes the first three entries.
const IntSorter kIntSorters[] = {
    {"SortInts", [](int32_t* v, int32_t n) { SortInts(v, n); }},
    {"QuickSortInts", [](int32_t* v, int32_t n) { QuickSortInts(v, 0, n - 1); }},
    {"QuickSortIntsHybrid", [](int32_t* v, int32_t n) { QuickSortIntsHybrid(v, 0, n - 1); }},
    {"InsertionSortInts", [](int32_t* v, int32_t n) { InsertionSortInts(v, n); }},
};

TEST(IntSorts, MatchStdSortAcrossSizesAndData)
{
    // 45 to 48 lie around the 46-element hand-over of the hybrid sort and 92 to 94 around twice
    // that, where a split near the middle leaves parts close to the limit.
    const int32_t sizes[] = {0, 1, 2, 3, 45, 46, 47, 48, 69, 70, 71, 92, 93, 94, 1000, 20011};
    for (const IntSorter& sorter : kIntSorters) {
        for (const Kind kind : {Kind::Mixed, Kind::FewDistinct, Kind::Descending}) {
            for (const int32_t n : sizes) {
                SCOPED_TRACE(std::string(sorter.name) + ", " + KindName(kind) + ", n = " + std::to_string(n));
                std::vector<int32_t> v = MakeInts(kind, n, 500 + n);
                std::vector<int32_t> expected = v;
                std::sort(expected.begin(), expected.end());
                sorter.sort(v.data(), n);
                EXPECT_EQ(v, expected);
            }
        }
    }
}

TEST(IntSorts, HybridSortsOnlyItsRange)
{
    // Ranges whose parts fall on both sides of the 46-element hand-over.
    constexpr int32_t guard = 50;
    for (const int32_t n : {46, 47, 93, 94, 500, 10000}) {
        // The extremes that MakeInts puts at both ends of Mixed data fall into the guards here.
        // The rest is random over the full range, so guards and range overlap in value and a stray
        // exchange is likely to show.
        std::vector<int32_t> v = MakeInts(Kind::Mixed, n + 2 * guard, n);
        const std::vector<int32_t> before = v;
        QuickSortIntsHybrid(v.data(), guard, guard + n - 1);
        EXPECT_TRUE(std::equal(v.begin(), v.begin() + guard, before.begin()));
        EXPECT_TRUE(std::equal(v.end() - guard, v.end(), before.end() - guard));
        // Built from the saved copy, because the range in v is already sorted.
        std::vector<int32_t> expected(before.begin() + guard, before.end() - guard);
        std::sort(expected.begin(), expected.end());
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), v.begin() + guard)) << "n = " << n;
    }
}

TEST(IntSorts, MillionEqualAndDescendingValues)
{
    constexpr int32_t n = 1000000;
    // InsertionSortInts is left out, as its time would grow with the square of n.
    for (const IntSorter& sorter : {kIntSorters[0], kIntSorters[1], kIntSorters[2]}) {
        SCOPED_TRACE(sorter.name);
        std::vector<int32_t> equal(n, -17);
        sorter.sort(equal.data(), n);
        EXPECT_EQ(std::count(equal.begin(), equal.end(), -17), n);
        std::vector<int32_t> descending = MakeInts(Kind::Descending, n, 0);
        sorter.sort(descending.data(), n);
        EXPECT_TRUE(std::is_sorted(descending.begin(), descending.end()));
        EXPECT_EQ(descending.front(), 1);
    }
}

} // namespace
} // namespace ov
