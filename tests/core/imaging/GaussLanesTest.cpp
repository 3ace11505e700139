#include "imaging/GaussLanes.h"

#include "base/image/RowKernels.h"
#include "base/image/TBWImage.h"
#include "imaging/GaussFilter.h"
#include "platform/Processor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace ov {
namespace gauss_lanes_test {

using gauss::TRowRepair;

// The kernel sets the blur dispatches to on this processor.
std::vector<std::pair<const char*, const gauss::TLaneKernels*>> KernelSets()
{
    std::vector<std::pair<const char*, const gauss::TLaneKernels*>> sets{
        {"scalar", &gauss::ScalarLaneKernels()}, {"SSE", &gauss::SseLaneKernels()}};
    if (platform::CPUHasAVX2()) sets.emplace_back("AVX2", &gauss::Avx2LaneKernels());
    return sets;
}

enum class TFill
{
    // Exact halves, negative values rounding to zero, -0, values too large
    // to round and the edge of the unusable ones: the identity kernel (k0 =
    // 1, the other taps 0) stores them as they are.
    Awkward,
    // The same with infinities and NaN, which a Gaussian spreads over their
    // neighbours.
    Unbounded,
    // Mostly -0, some +0: zero extremes of either sign.
    Zeros
};

void Fill(TBWImage& plane, uint32_t seed, TFill fill)
{
    const float finite[] = {2.5f,    3.5f,    -2.5f,          -0.5f,          0.5f,
                            -0.4f,   -0.0f,   0x1p23f - 0.5f, 0x1p23f + 1.0f, -0x1p24f - 2.0f,
                            0x1p62f, 0x1p63f, -0x1p63f,       0x1.fffffep62f};
    const float unusable[] = {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                              std::numeric_limits<float>::quiet_NaN()};
    std::mt19937 gen(seed);
    std::uniform_real_distribution<float> values(-300.0f, 70000.0f);
    for (int32_t i = 0; i < plane.Count; ++i) {
        const uint32_t pick = gen() % 16;
        if (fill == TFill::Zeros)
            plane.Data[i] = pick < 14 ? -0.0f : 0.0f;
        else if (pick < 5)
            plane.Data[i] = finite[gen() % std::size(finite)];
        else if (pick == 5 && fill == TFill::Unbounded)
            plane.Data[i] = unusable[gen() % std::size(unusable)];
        else
            plane.Data[i] = values(gen);
    }
}

struct TGroup
{
    int32_t Y0, Y1;
    float Min, Max;
};

struct TTaken
{
    std::vector<TGroup> Repaired;
    int32_t Calls = 0;
};

void RecordRepaired(void* context, TBWImage&, int32_t y0, int32_t y1, float min, float max)
{
    static_cast<TTaken*>(context)->Repaired.push_back({y0, y1, min, max});
}

void CountCalls(void* context, TBWImage&, int32_t, int32_t)
{
    ++static_cast<TTaken*>(context)->Calls;
}

// Rows Y0 .. Y1 of Dest by the direct method of Kernels, told to Written.
void RunBand(const gauss::TLaneKernels& kernels, const TBWImage& source, TBWImage& dest, int32_t y0,
             int32_t y1, const float* k, int32_t taps, const gauss::TRowsWritten& written)
{
    gauss::TBandScratch scratch(dest.Width, taps, &source == &dest);
    kernels.DirectBand(source, dest, y0, y1, gauss::TGaussKernel{k, taps, false}, scratch, written);
}

bool SameRowBits(const TBWImage& a, const TBWImage& b, int32_t y)
{
    return std::memcmp(a.PixelPtr(0, y), b.PixelPtr(0, y), sizeof(float) * static_cast<size_t>(a.Width)) == 0;
}

// The direct method repairing its rows as it stores them gives, on every
// kernel set, the pixels of the blur followed by the plain repair of every
// row, and for each group of rows it hands over the extremes the plain
// kernel reports for those rows (a zero extreme as +0); it hands over every
// row of the band once and nothing through the plain call. Widths around the
// vector blocks and the taps, heights across several groups, bands inside the
// plane and in place.
TEST(GaussLanes, DirectBandRepairsAsItStoresLikeTheSeparatePass)
{
    float gaussian[41];
    BuildGaussKernel(1.7, gaussian);
    float identity[41] = {1.0f};
    struct TBand
    {
        int32_t W, H, Y0, Y1;
    };
    const TBand bands[] = {{1, 1, 0, 0},     {1, 3, 0, 2},    {2, 2, 0, 1},     {3, 1, 0, 0},
                           {5, 3, 1, 2},     {7, 2, 0, 1},    {8, 3, 0, 2},     {9, 1, 0, 0},
                           {15, 40, 0, 39},  {16, 33, 0, 32}, {17, 70, 5, 61},  {31, 36, 0, 35},
                           {45, 67, 33, 66}, {83, 41, 0, 40}, {100, 65, 0, 64}, {161, 34, 2, 33}};
    for (const auto& [name, kernels] : KernelSets()) {
        for (const TBand band : bands) {
            for (const int32_t taps : {10, 20, 40}) {
                for (const TFill fill : {TFill::Awkward, TFill::Unbounded, TFill::Zeros}) {
                    for (const TRowRepair repair : {TRowRepair::Usable, TRowRepair::Whole}) {
                        for (const bool inPlace : {false, true}) {
                            if (inPlace && (band.Y0 != 0 || band.Y1 != band.H - 1)) continue;
                            SCOPED_TRACE(::testing::Message()
                                         << name << " " << band.W << " x " << band.H << " rows " << band.Y0
                                         << " .. " << band.Y1 << " taps " << taps << " fill "
                                         << static_cast<int>(fill) << " round "
                                         << (repair == TRowRepair::Whole) << " in place " << inPlace);
                            TBWImage source;
                            source.SetSize(band.W, band.H);
                            Fill(source, static_cast<uint32_t>(band.W * 131 + band.H + taps), fill);
                            const float* k = fill == TFill::Unbounded ? gaussian : identity;

                            TBWImage expected;
                            expected.SetSize(band.W, band.H);
                            RunBand(*kernels, source, expected, band.Y0, band.Y1, k, taps, {});
                            std::vector<TBWImage::TMinMax> rowExtremes(static_cast<size_t>(band.H));
                            for (int32_t y = band.Y0; y <= band.Y1; ++y) {
                                TBWImage::TMinMax& m = rowExtremes[static_cast<size_t>(y)];
                                (repair == TRowRepair::Whole ? RowMinMaxRounded : RowMinMax)(
                                    expected.PixelPtr(0, y), band.W, m.Min, m.Max);
                            }

                            TBWImage folded;
                            folded.SetSize(band.W, band.H);
                            if (inPlace) source.CopyDataTo(folded);
                            TTaken taken;
                            const gauss::TRowsWritten written{&CountCalls, &taken, repair, &RecordRepaired};
                            RunBand(*kernels, inPlace ? folded : source, folded, band.Y0, band.Y1, k, taps,
                                    written);

                            EXPECT_EQ(taken.Calls, 0);
                            int32_t next = band.Y0;
                            for (const TGroup& group : taken.Repaired) {
                                ASSERT_EQ(group.Y0, next);
                                ASSERT_GE(group.Y1, group.Y0);
                                float lo = 1e25f, hi = -1e25f;
                                for (int32_t y = group.Y0; y <= group.Y1; ++y) {
                                    lo = std::min(lo, rowExtremes[static_cast<size_t>(y)].Min);
                                    hi = std::max(hi, rowExtremes[static_cast<size_t>(y)].Max);
                                }
                                EXPECT_EQ(std::signbit(group.Min), std::signbit(lo)) << "rows from " << next;
                                EXPECT_EQ(group.Min, lo) << "rows from " << next;
                                EXPECT_EQ(std::signbit(group.Max), std::signbit(hi)) << "rows from " << next;
                                EXPECT_EQ(group.Max, hi) << "rows from " << next;
                                next = group.Y1 + 1;
                            }
                            EXPECT_EQ(next, band.Y1 + 1);
                            for (int32_t y = band.Y0; y <= band.Y1; ++y)
                                ASSERT_TRUE(SameRowBits(folded, expected, y)) << "row " << y;
                        }
                    }
                }
            }
        }
    }
}

} // namespace gauss_lanes_test
} // namespace ov
