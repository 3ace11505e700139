/*
 * Checks the statistics TAImage derives from its planes, using synthetic pixels whose results can
 * be worked out by hand. The tests fill Main, and for colour images Red and Blue, then compare
 * what an estimator returns or leaves in the image's fields. Colour results weigh the planes 0.59
 * Main, 0.3 Red and 0.11 Blue, while a mono image uses Main alone. FloatData decides whether
 * results are rounded, so several tests switch it between two calls on the same pixels.
 */
#include "base/image/TAImage.h"
#include "core/support/PlaneTestSupport.h"

#include "core/base/image/StatisticsTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace ov {
namespace {

using test::MakeColor;

template <class F> void FillPlaneWith(TBWImage& p, F f)
{
    for (int32_t y = 0; y < p.Height; ++y) {
        for (int32_t x = 0; x < p.Width; ++x)
            *p.PixelPtr(x, y) = static_cast<float>(f(x, y));
    }
}

void FillConstant(TBWImage& p, float v)
{
    std::fill(p.Data, p.Data + p.Count, v);
}

TEST(ImageStatistics, BackgroundCombinesThePlanesAndRoundsUnlessFloatData)
{
    TAImage image;
    MakeColor(image, 64, 64, 20.6f, 10.3f, 30.2f);
    const double grey = 0.59 * 10.3f + 0.3 * 20.6f + 0.11 * 30.2f; // 15.579
    image.FloatData = true;
    EXPECT_FLOAT_EQ(image.EstimateBackground(), static_cast<float>(grey));
    image.FloatData = false;
    image.UpdateBackground();
    EXPECT_EQ(image.Background, 16.0f);

    // Halves go to the even neighbour: 10.5 gives 10 but 11.5 gives 12. The first check relies on
    // a new TAImage having FloatData false.
    const struct
    {
        float Value, Rounded;
    } mono[] = {{10.3f, 10.0f}, {10.5f, 10.0f}, {11.5f, 12.0f}, {-2.5f, -2.0f}};
    for (const auto c : mono) {
        TAImage m;
        m.Resize(64, 64, false);
        FillConstant(*m.Main, c.Value);
        EXPECT_EQ(m.EstimateBackground(), c.Rounded) << c.Value;
        m.FloatData = true;
        EXPECT_EQ(m.EstimateBackground(), c.Value);
    }
}

TEST(ImageStatistics, SymmetricNoiseNeedsEveryColourPlane)
{
    std::mt19937 gen(1);
    std::uniform_real_distribution<float> noise(-10.0f, 10.0f);
    const auto symmetric = [&](TBWImage& p) {
        FillPlaneWith(p, [&](int32_t, int32_t) { return noise(gen); });
    };
    const auto positive = [&](TBWImage& p) {
        FillPlaneWith(p, [&](int32_t, int32_t) { return 50.0f + noise(gen); });
    };

    TAImage mono;
    mono.Resize(100, 100, false);
    symmetric(*mono.Main);
    mono.EstimateBackground();
    EXPECT_TRUE(mono.SymmetricNoise);

    TAImage color;
    color.Resize(100, 100, true);
    symmetric(*color.Main);
    symmetric(*color.Red);
    symmetric(*color.Blue);
    color.EstimateBackground();
    EXPECT_TRUE(color.SymmetricNoise);
    // Only Blue loses its negative half here. The image flag falls while Main keeps its own, so
    // the image flag needs the planes to agree.
    positive(*color.Blue);
    color.EstimateBackground();
    EXPECT_FALSE(color.SymmetricNoise);
    EXPECT_TRUE(color.Main->SymmetricNoise);
}

TEST(ImageStatistics, MinMaxSpansAllPlanes)
{
    for (const bool sse : {true, false}) {
        SCOPED_TRACE(sse ? "vector" : "plain");
        TSwitches switches(sse, true);
        TAImage image;
        image.Resize(300, 300, true);
        // Main spans 0..299, Red -500.25..-201.25 and Blue 0..1046.5, so the minimum and the
        // maximum have to come from different planes.
        FillPlaneWith(*image.Main, [](int32_t x, int32_t) { return x; });
        FillPlaneWith(*image.Red, [](int32_t x, int32_t) { return x - 500.25; });
        FillPlaneWith(*image.Blue, [](int32_t, int32_t y) { return y * 3.5; });
        // Element 1000 is x 100 in row 3. The update writes 0 over the NaN, and 0 lies inside the
        // image's range, so neither extreme moves.
        image.Red->Data[1000] = std::numeric_limits<float>::quiet_NaN();
        image.FloatData = true;
        image.UpdateMinMaxRounded();
        EXPECT_EQ(image.Minimum, -500.25f);
        EXPECT_EQ(image.Maximum, 299 * 3.5f);
        EXPECT_EQ(image.Red->Data[1000], 0.0f);
        EXPECT_EQ(image.Blue->GetPixelFast(0, 1), 3.5f);

        // Integer data are rounded in place, halves to even.
        image.FloatData = false;
        image.UpdateMinMaxRounded();
        EXPECT_EQ(image.Minimum, -500.0f);
        EXPECT_EQ(image.Maximum, 1046.0f); // 1046.5
        EXPECT_EQ(image.Blue->GetPixelFast(0, 1), 4.0f);
        EXPECT_EQ(image.Red->GetPixelFast(1, 0), -499.0f);
    }
}

TEST(ImageStatistics, SumAndStdDevCombineThePlanes)
{
    TAImage image;
    image.Resize(10, 10, true);
    // Half the pixels lie 1 below the mean and half 1 above, so the deviation is exactly 1 only if
    // the squares are divided by 100, not 99.
    FillPlaneWith(*image.Main, [](int32_t x, int32_t) { return x % 2 == 0 ? 0.0 : 2.0; });  // sum 100, sd 1
    FillConstant(*image.Red, 3.0f);                                                         // sum 300, sd 0
    FillPlaneWith(*image.Blue, [](int32_t x, int32_t) { return x % 2 == 0 ? 0.0 : 20.0; }); // sum 1000, sd 10
    const TBWImage::TSumStdDev s = image.SumAndStdDev();
    EXPECT_DOUBLE_EQ(s.Sum, 0.59 * 100 + 0.3 * 300 + 0.11 * 1000);
    EXPECT_DOUBLE_EQ(s.StdDev, 0.59 * 1 + 0.11 * 10);
    image.DropColorPlanes();
    EXPECT_DOUBLE_EQ(image.SumAndStdDev().Sum, 100.0);
    EXPECT_DOUBLE_EQ(image.SumAndStdDev().StdDev, 1.0);
}

TEST(ImageStatistics, SampleAbsLevelIsTenTimesTheMedianMagnitude)
{
    TAImage mono;
    mono.Resize(100, 100, false);
    // 40 % bright rows: the median is still the sky, whatever its sign.
    FillPlaneWith(*mono.Main, [](int32_t, int32_t y) { return y < 40 ? 1000.0 : -7.4; });
    // Rounding comes before the factor ten: 7.4 becomes 7 and gives 70, whereas float data keep
    // 74.
    EXPECT_EQ(mono.SampleAbsLevel(), 70.0f);
    mono.FloatData = true;
    EXPECT_FLOAT_EQ(mono.SampleAbsLevel(), 74.0f);

    TAImage color;
    // Magnitudes are taken per plane before weighing; signed medians would cancel to -5.9 + 6 -
    // 3.3 = -3.2.
    MakeColor(color, 50, 50, 20.0f, -10.0f, -30.0f);
    // 0.59 * 10 + 0.3 * 20 + 0.11 * 30 = 15.2
    EXPECT_EQ(color.SampleAbsLevel(), 150.0f);
    color.FloatData = true;
    EXPECT_FLOAT_EQ(color.SampleAbsLevel(), 152.0f);

    TAImage single;
    single.Resize(1, 1, false);
    single.Main->Data[0] = -3.0f;
    EXPECT_EQ(single.SampleAbsLevel(), 30.0f);
}

// The box around (50, 50) without its centre holds 912 pixels; the mean of
// the sorted elements 304 .. 608 is the result. Zeros take the lowest
// places, stars the highest.
TEST(ImageStatistics, LocalBackgroundAveragesTheMiddleThird)
{
    // With 300 zeros and 300 stars the sorted places 300..611 hold 100 and cover 304..608. The
    // 305th zero lands on place 304 and the 304th star on place 608, so each puts exactly one
    // foreign pixel into the mean of 305.
    const struct
    {
        int32_t Zeros, Stars;
        double Expected;
    } cases[] = {
        {300, 300, 100.0},
        {304, 300, 100.0},
        {305, 300, 100.0 * 304 / 305},
        {300, 303, 100.0},
        {300, 304, (100.0 * 304 + 1e6) / 305},
    };
    for (const auto c : cases) {
        SCOPED_TRACE(testing::Message() << c.Zeros << " zeros, " << c.Stars << " stars");
        TAImage image;
        image.Resize(100, 100, false);
        FillConstant(*image.Main, 100.0f);
        std::vector<float*> ring;
        for (int32_t dy = -15; dy <= 15; ++dy) {
            for (int32_t dx = -15; dx <= 15; ++dx) {
                float* p = image.Main->PixelPtr(50 + dx, 50 + dy);
                if (std::abs(dx) <= 3 && std::abs(dy) <= 3)
                    *p = 1e9f; // the centre never counts
                else
                    ring.push_back(p);
            }
        }
        ASSERT_EQ(ring.size(), 912u);
        // Zeros fill the list from the front and stars from the back. At most 605 of the 912
        // places are used, so the two never overlap.
        for (int32_t i = 0; i < c.Zeros; ++i)
            *ring[i] = 0.0f;
        for (int32_t i = 0; i < c.Stars; ++i)
            *ring[911 - i] = 1e6f;
        EXPECT_FLOAT_EQ(image.LocalBackground(50, 50), static_cast<float>(c.Expected));
    }
}

TEST(ImageStatistics, LocalBackgroundMirrorsAtTheEdges)
{
    // A bright first column and first row: mirrored reads meet them only on
    // the box's own centre lines, clamped reads would meet them on half the box.
    TAImage image;
    image.Resize(40, 40, false);
    FillPlaneWith(*image.Main, [](int32_t x, int32_t y) { return x == 0 || y == 0 ? 1e6 : 100.0; });
    // Mirrored reads at (0, 20) meet column 0 on 24 of the 912 pixels, all sorted far above place
    // 608. Clamped reads would repeat it over 16 columns, and those 468 bright pixels would reach
    // into the middle third.
    EXPECT_EQ(image.LocalBackground(0, 20), 100.0f);
    EXPECT_EQ(image.LocalBackground(20, 0), 100.0f);
    EXPECT_EQ(image.LocalBackground(0, 0), 100.0f);

    TAImage color;
    MakeColor(color, 40, 40, 200.0f, 100.0f, 300.0f);
    EXPECT_FLOAT_EQ(color.LocalBackground(39, 39), 152.0f);
    // Main now differs at every pixel, so equal greys identify the mirrored position. The edge
    // pixel is not repeated: at width 40, -1 maps to 1 and 40 to 38.
    FillPlaneWith(*color.Main, [](int32_t x, int32_t y) { return x + 40 * y; });
    EXPECT_EQ(color.GetPixelGrayMirrored(-1, 5), color.GetPixelGray(1, 5));
    EXPECT_EQ(color.GetPixelGrayMirrored(40, 5), color.GetPixelGray(38, 5));
    EXPECT_EQ(color.GetPixelGrayMirrored(7, -3), color.GetPixelGray(7, 3));
}

} // namespace
} // namespace ov
