#include "base/image/RangeFold.h"

#include "base/image/TAImage.h"
#include "core/base/image/ImageOpsTestSupport.h"
#include "platform/Processor.h"

#include <gtest/gtest.h>

#include <algorithm>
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

} // namespace range_fold_test
} // namespace ov
