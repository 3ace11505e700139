#include "base/image/RangeFold.h"

#include "base/image/RowKernels.h"
#include "base/image/TAImage.h"
#include "core/base/image/ImageOpsTestSupport.h"
#include "platform/Processor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>
#include <random>
#include <vector>

namespace ov {
namespace range_fold_test {

// Values the range pass repairs or rounds: halves (to even), negative
// values rounding to zero, values too large to round, unusable values.
void FillAwkward(TBWImage& plane, uint32_t seed)
{
    const float awkward[] = {2.5f,
                             3.5f,
                             -2.5f,
                             -0.4f,
                             -0.0f,
                             0x1p23f + 1.0f,
                             0x1p24f + 2.0f,
                             0x1p62f,
                             0x1p63f,
                             std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity(),
                             std::numeric_limits<float>::quiet_NaN()};
    std::mt19937 gen(seed);
    std::uniform_real_distribution<float> values(-300.0f, 70000.0f);
    for (int32_t i = 0; i < plane.Count; ++i)
        plane.Data[i] = gen() % 5 == 0 ? awkward[gen() % std::size(awkward)] : values(gen);
}

bool SamePlaneBits(const TBWImage& a, const TBWImage& b)
{
    return a.SameSize(b) && std::memcmp(a.Data, b.Data, sizeof(float) * static_cast<size_t>(a.Count)) == 0;
}

class TPermitSse
{
public:
    explicit TPermitSse(bool on) : old_(platform::GetPermitSSE()) { platform::SetPermitSSE(on); }
    ~TPermitSse() { platform::SetPermitSSE(old_); }
    TPermitSse(const TPermitSse&) = delete;
    TPermitSse& operator=(const TPermitSse&) = delete;

private:
    bool old_;
};

// Rows handed over in any order and groups give the pixels and range of the
// separate pass (UpdateMinMaxRounded), at every width around the vector
// blocks, with and without the vector kernels.
TEST(RangeFold, RowsInAnyOrderGiveTheSeparatePass)
{
    for (const bool vector : {false, true}) {
        const TPermitSse permit(vector);
        for (const bool color : {false, true}) {
            for (const bool real : {false, true}) {
                for (const int32_t w : {1, 7, 8, 9, 16, 23, 37}) {
                    SCOPED_TRACE(::testing::Message() << "vector " << vector << " colour " << color
                                                      << " real " << real << " width " << w);
                    TAImage image;
                    test::MakeBlank(image, w, 11, color);
                    image.FloatData = real;
                    FillAwkward(*image.Main, static_cast<uint32_t>(w));
                    if (color) {
                        FillAwkward(*image.Red, static_cast<uint32_t>(w) + 100);
                        FillAwkward(*image.Blue, static_cast<uint32_t>(w) + 200);
                    }
                    TAImage expected;
                    image.CopyTo(expected);
                    expected.UpdateMinMaxRounded();

                    TRangeFold fold(image);
                    std::vector<int32_t> starts(6);
                    std::iota(starts.begin(), starts.end(), 0);
                    std::shuffle(starts.begin(), starts.end(), std::mt19937(static_cast<uint32_t>(w)));
                    for (TBWImage* plane : {image.Main.get(), image.Red.get(), image.Blue.get()}) {
                        if (plane == nullptr) continue;
                        // Groups of two rows, the last one alone.
                        for (const int32_t s : starts)
                            fold.Rows(*plane, 2 * s, std::min(2 * s + 1, 10));
                    }
                    ASSERT_TRUE(fold.Store());
                    EXPECT_TRUE(SamePlaneBits(*image.Main, *expected.Main));
                    if (color) {
                        EXPECT_TRUE(SamePlaneBits(*image.Red, *expected.Red));
                        EXPECT_TRUE(SamePlaneBits(*image.Blue, *expected.Blue));
                    }
                    EXPECT_EQ(image.Minimum, expected.Minimum);
                    EXPECT_EQ(image.Maximum, expected.Maximum);
                }
            }
        }
    }
}

// A row never handed over, or rows of a plane that is not the image's (or no
// longer its size), leave the range to the separate pass: Store refuses and
// touches nothing.
TEST(RangeFold, IncompleteRowsLeaveTheRangeAlone)
{
    TAImage image;
    test::MakeBlank(image, 20, 10, true);
    FillAwkward(*image.Main, 1);
    image.Minimum = -7.0f;
    image.Maximum = -7.0f;
    TBWImage stranger;
    stranger.SetSize(20, 10);
    struct TCase
    {
        const char* Name;
        bool SkipBlueRow;
        bool ResizeRed;
    };
    for (const TCase c : {TCase{"one row missing", true, false}, TCase{"plane resized", false, true}}) {
        SCOPED_TRACE(c.Name);
        TRangeFold fold(image);
        fold.Rows(stranger, 0, 9);
        fold.Rows(*image.Main, 0, 9);
        if (c.ResizeRed) {
            TBWImage& red = *image.Red;
            red.SetSize(20, 12);
            fold.Rows(red, 0, 11);
            red.SetSize(20, 10);
        } else {
            fold.Rows(*image.Red, -3, 40);
        }
        fold.Rows(*image.Blue, 0, c.SkipBlueRow ? 8 : 9);
        EXPECT_FALSE(fold.Store());
        EXPECT_EQ(image.Minimum, -7.0f);
        EXPECT_EQ(image.Maximum, -7.0f);
    }
}

// A pass that writes its rows group by group, in any order, and hands each
// group over as it goes (as written, or repaired with its extremes): the
// fold's background and SymmetricNoise are those the separate estimate takes
// from the finished image, though the rows not yet written hold other values
// while the groups come (a cell across two groups, or at the end of a row
// reaching two rows down, waits for all its rows). Planes too small to sample
// take their mean.
TEST(RangeFold, BackgroundFromRowsAsTheyComeGivesTheSeparateEstimate)
{
    struct TCase
    {
        int32_t W, H, Group;
        bool Color, Real, Symmetric, Repaired;
    };
    const TCase cases[] = {
        {3, 9, 2, false, false, false, false},    {4, 6, 1, true, false, false, false},
        {5, 40, 3, true, false, false, true},     {37, 90, 7, false, false, true, false},
        {64, 70, 32, true, true, false, false},   {64, 70, 32, true, true, true, true},
        {128, 100, 32, true, false, false, true}, {301, 203, 32, false, false, false, false},
        {301, 203, 32, false, true, true, true},  {4, 200, 2, false, true, false, false},
        {6, 150, 3, true, true, false, true},
    };
    for (const TCase c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.W << " x " << c.H << " groups of " << c.Group << " colour " << c.Color << " real "
                     << c.Real << " symmetric " << c.Symmetric << " repaired " << c.Repaired);
        TAImage finished;
        test::MakeBlank(finished, c.W, c.H, c.Color);
        finished.FloatData = c.Real;
        std::mt19937 gen(static_cast<uint32_t>(c.W * 7 + c.H));
        std::normal_distribution<float> sky(c.Symmetric ? 0.0f : 1000.0f, 40.0f);
        for (TBWImage* plane : {finished.Main.get(), finished.Red.get(), finished.Blue.get()}) {
            if (plane == nullptr) continue;
            for (int32_t i = 0; i < plane->Count; ++i)
                plane->Data[i] = gen() % 50 == 0 ? 30000.0f : sky(gen);
        }
        TAImage expected;
        finished.CopyTo(expected);
        expected.UpdateMinMaxRounded();
        expected.UpdateBackground();
        if (c.W >= 37) {
            EXPECT_EQ(expected.SymmetricNoise, c.Symmetric);
        }

        TAImage image;
        finished.CopyTo(image);
        std::vector<int32_t> starts;
        for (int32_t y = 0; y < c.H; y += c.Group)
            starts.push_back(y);
        std::shuffle(starts.begin(), starts.end(), gen);
        const std::array<TBWImage*, 3> planes{image.Main.get(), image.Red.get(), image.Blue.get()};
        const std::array<TBWImage*, 3> from{finished.Main.get(), finished.Red.get(), finished.Blue.get()};
        for (TBWImage* plane : planes) {
            if (plane == nullptr) continue;
            for (int32_t i = 0; i < plane->Count; ++i)
                plane->Data[i] = 1e6f;
        }
        TRangeFold fold(image);
        for (size_t p = 0; p < planes.size(); ++p) {
            if (planes[p] == nullptr) continue;
            TBWImage& plane = *planes[p];
            for (const int32_t y0 : starts) {
                const int32_t y1 = std::min(y0 + c.Group, c.H) - 1;
                std::memcpy(plane.PixelPtr(0, y0), from[p]->PixelPtr(0, y0),
                            sizeof(float) * static_cast<size_t>(c.W) * static_cast<size_t>(y1 - y0 + 1));
                if (!c.Repaired) {
                    fold.Rows(plane, y0, y1);
                    continue;
                }
                float lo = 1e25f, hi = -1e25f;
                for (int32_t y = y0; y <= y1; ++y) {
                    float rowLo, rowHi;
                    (c.Real ? RowMinMax : RowMinMaxRounded)(plane.PixelPtr(0, y), c.W, rowLo, rowHi);
                    lo = std::min(lo, rowLo);
                    hi = std::max(hi, rowHi);
                }
                fold.Repaired(plane, y0, y1, lo, hi);
            }
        }
        ASSERT_TRUE(fold.Store());
        EXPECT_EQ(image.Minimum, expected.Minimum);
        EXPECT_EQ(image.Maximum, expected.Maximum);
        EXPECT_EQ(image.Background, expected.Background);
        EXPECT_EQ(image.SymmetricNoise, expected.SymmetricNoise);
        EXPECT_EQ(image.Main->SymmetricNoise, expected.Main->SymmetricNoise);
        if (c.Color) {
            EXPECT_EQ(image.Red->SymmetricNoise, expected.Red->SymmetricNoise);
            EXPECT_EQ(image.Blue->SymmetricNoise, expected.Blue->SymmetricNoise);
        }
    }
}

} // namespace range_fold_test
} // namespace ov
