#include "imaging/RankNetworks.h"

#include "imaging/RankLanes.h"
#include "platform/Processor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

namespace ov::rank {
namespace {

// ---- The networks, by the 0-1 principle: a network of compare-exchange
// steps selects ranks correctly for all inputs when it does for every input
// of zeros and ones (presorted columns stay presorted under the threshold
// map, so the same holds for the column-merging networks) ----

// True when Net leaves the sorted value at every wire of Outputs for every
// 0-1 input of Wires values.
bool SelectsRanks(const TNetwork& net, const std::vector<int32_t>& outputs)
{
    const int32_t n = net.Wires;
    for (uint32_t bits = 0; bits < (1u << n); ++bits) {
        float v[kMaxWires] = {};
        int32_t zeros = 0;
        for (int32_t i = 0; i < n; ++i) {
            v[i] = static_cast<float>((bits >> i) & 1u);
            zeros += v[i] == 0.0f;
        }
        ApplySwaps(net, v);
        for (const int32_t o : outputs) {
            if (v[o] != (o < zeros ? 0.0f : 1.0f)) return false;
        }
    }
    return true;
}

TEST(RankNetworks, SortAndSelectTheirRanks)
{
    EXPECT_TRUE(SelectsRanks(kSort3, {0, 1, 2}));
    EXPECT_TRUE(SelectsRanks(kSort4, {0, 1, 2, 3}));
    EXPECT_TRUE(SelectsRanks(kSort5, {0, 1, 2, 3, 4}));
    EXPECT_TRUE(SelectsRanks(kSort9, {0, 1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_TRUE(SelectsRanks(kMax8, {7}));
    EXPECT_TRUE(SelectsRanks(kAdaptive9, {1, 4, 7}));
    EXPECT_TRUE(SelectsRanks(kHotPixel8, {1, 4, 6, 7}));
    // The largest neighbour costs seven steps; the sort of the rest twelve.
    EXPECT_EQ(kMax8.Count, 7);
    EXPECT_EQ(kSortBelowMax8.Count, 12);
    EXPECT_EQ(kSort9.Count, 25);
}

// Every combination of sorted 0-1 columns: column c holds Zeros[c] zeros,
// then ones.
bool MergesToMedian(const TNetwork& net, const std::vector<int32_t>& heights)
{
    std::vector<int32_t> zeros(heights.size(), 0);
    for (;;) {
        float v[kMaxWires] = {};
        int32_t w = 0, total = 0;
        for (size_t c = 0; c < heights.size(); ++c) {
            for (int32_t r = 0; r < heights[c]; ++r)
                v[w++] = r < zeros[c] ? 0.0f : 1.0f;
            total += zeros[c];
        }
        ApplySwaps(net, v);
        if (v[net.Output] != (total > w / 2 ? 0.0f : 1.0f)) return false;
        size_t c = 0;
        while (c < heights.size() && ++zeros[c] > heights[c])
            zeros[c++] = 0;
        if (c == heights.size()) return true;
    }
}

TEST(RankNetworks, PresortedColumnsMergeToTheMedian)
{
    EXPECT_EQ(kSquare5Median.Wires, 25);
    EXPECT_EQ(kDisc5Median.Wires, 21);
    EXPECT_TRUE(MergesToMedian(kSquare5Median, {5, 5, 5, 5, 5}));
    EXPECT_TRUE(MergesToMedian(kDisc5Median, {3, 5, 5, 5, 3}));
    // Pruning leaves far fewer steps than a full merge of 25 values.
    EXPECT_LT(kSquare5Median.Count, 80);
}

// ---- The three builds of the row loops give the same bits ----

struct TBuild
{
    const char* Name;
    const TRankKernels* Kernels;
};

std::vector<TBuild> Builds()
{
    std::vector<TBuild> builds = {{"scalar", &ScalarRankKernels()}, {"sse", &SseRankKernels()}};
    if (platform::CPUHasAVX2()) builds.push_back({"avx2", &Avx2RankKernels()});
    return builds;
}

// Window rows of random values with repeats (ties) and a run of plain
// values, each readable Margin values either side of 0 .. Count - 1.
class TRowSet
{
public:
    TRowSet(int32_t rows, int32_t count, int32_t margin, uint32_t seed)
        : stride_(count + 2 * margin), margin_(margin), data_(static_cast<size_t>(rows) * stride_)
    {
        std::mt19937 gen(seed);
        std::uniform_int_distribution<int> pick(0, 60);
        for (float& v : data_)
            v = static_cast<float>(pick(gen)) * 1.5f - 20.0f;
        for (int32_t k = 0; k < rows; ++k)
            pointers_.push_back(data_.data() + static_cast<size_t>(k) * stride_ + margin_);
    }
    const float* const* Rows() const { return pointers_.data(); }

private:
    int32_t stride_;
    int32_t margin_;
    std::vector<float> data_;
    std::vector<const float*> pointers_;
};

using TRowRun = std::function<void(const TRankKernels&, const float* const*, float*, int32_t)>;

// Row counts that leave every tail length of the eight-lane build.
void ExpectSameInEveryBuild(int32_t rows, int32_t margin, const TRowRun& run)
{
    for (const int32_t count : {1, 7, 8, 13, 300, 517}) {
        const TRowSet set(rows, count, margin, static_cast<uint32_t>(count * 31 + rows));
        std::vector<float> expected(count);
        run(ScalarRankKernels(), set.Rows(), expected.data(), count);
        for (const TBuild& b : Builds()) {
            std::vector<float> got(count);
            run(*b.Kernels, set.Rows(), got.data(), count);
            ASSERT_EQ(std::memcmp(got.data(), expected.data(), sizeof(float) * count), 0)
                << b.Name << ", " << count << " pixels";
        }
    }
}

TEST(RankLanes, EveryBuildGivesTheSameRows)
{
    std::vector<float> work(kMedianScratchFloats);
    ExpectSameInEveryBuild(3, 1, [&](const TRankKernels& k, const float* const* rows, float* out, int32_t n) {
        k.Median3(rows, out, n);
    });
    for (const bool disc : {false, true}) {
        ExpectSameInEveryBuild(5, 2,
                               [&](const TRankKernels& k, const float* const* rows, float* out, int32_t n) {
                                   k.Median5(rows, out, n, disc, work.data());
                               });
    }
    for (const float factor : {28.4f, 2.26f, 0.0f}) {
        ExpectSameInEveryBuild(3, 1,
                               [&](const TRankKernels& k, const float* const* rows, float* out, int32_t n) {
                                   k.AdaptiveMedian(rows, out, n, factor);
                               });
        ExpectSameInEveryBuild(3, 1,
                               [&](const TRankKernels& k, const float* const* rows, float* out, int32_t n) {
                                   k.HotPixelPlain(rows, out, n, factor, 0.4f);
                               });
        ExpectSameInEveryBuild(5, 2,
                               [&](const TRankKernels& k, const float* const* rows, float* out, int32_t n) {
                                   k.HotPixelBayer(rows, out, n, factor, factor < 1.0f, 0.6f);
                               });
    }
    const int32_t widths[9] = {2, 3, 4, 4, 4, 4, 4, 3, 2};
    for (const float opacity : {1.0f, 0.3f}) {
        ExpectSameInEveryBuild(9, 4,
                               [&](const TRankKernels& k, const float* const* rows, float* out, int32_t n) {
                                   k.Denoise(rows, widths, 4, out, n, 6.0f, opacity);
                               });
    }
    std::vector<float> extremeWork(4096);
    for (const bool minimum : {true, false}) {
        for (const int32_t g : {0, 2, 4, 5, 11}) {
            ExpectSameInEveryBuild(
                1, 11, [&](const TRankKernels& k, const float* const* rows, float* out, int32_t n) {
                    k.RowExtreme(rows[0], out, n, g, minimum, extremeWork.data());
                });
        }
        ExpectSameInEveryBuild(7, 0,
                               [&](const TRankKernels& k, const float* const* rows, float* out, int32_t n) {
                                   k.ColumnExtreme(rows, 7, out, n, minimum);
                               });
    }
}

TEST(RankLanes, RowExtremeIsTheWindowExtremeForEveryWidth)
{
    const TRowSet set(1, 100, 30, 5);
    const float* row = set.Rows()[0];
    std::vector<float> work(400), out(100);
    for (int32_t g = 0; g <= 30; ++g) {
        ScalarRankKernels().RowExtreme(row, out.data(), 100, g, true, work.data());
        for (int32_t j = 0; j < 100; ++j)
            ASSERT_EQ(out[j], *std::min_element(row + j - g, row + j + g + 1)) << g << " at " << j;
    }
}

} // namespace
} // namespace ov::rank
