/*
 * Checks the correction of alternating rows: BalanceOddRows brings the odd rows to the brightness
 * distribution of the even ones, and AverageRowPairs blends neighbouring rows. Both work in place,
 * so the tests compare with a copy taken before the call or with known figures. Balancing is
 * judged by quantiles of the sorted odd and even rows, averaging by exact values from a formula.
 */
#include "imaging/RowBalance.h"

#include "base/image/TAImage.h"
#include "core/imaging/ImagingTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace ov::row_balance_test {

using test::FillRandom;
using test::PaintPlane;
using test::SamePixels;

// The values of the odd (or even) rows, sorted.
std::vector<float> RowValues(const TBWImage& p, int32_t parity)
{
    // Parity is the first row taken, 0 or 1. Sorting makes index f * size the f quantile of those
    // rows.
    std::vector<float> v;
    for (int32_t y = parity; y < p.Height; y += 2)
        v.insert(v.end(), p.PixelPtr(0, y), p.PixelPtr(0, y) + p.Width);
    std::sort(v.begin(), v.end());
    return v;
}

TEST(BalanceOddRows, MapsTheOddRowsOntoTheEvenRowsScaleTheSameEveryTime)
{
    TAImage image;
    image.Resize(120, 90, true);
    std::mt19937 gen(51);
    std::uniform_real_distribution<float> sky(100.0f, 200.0f);
    // Odd rows: twice the scale and 50 higher.
    for (TBWImage* p : {image.Main.get(), image.Red.get(), image.Blue.get()})
        PaintPlane(*p, [&](int32_t, int32_t y) { return y % 2 ? 2 * sky(gen) + 50 : sky(gen); });
    TAImage before, again;
    image.CopyTo(before);
    image.CopyTo(again);
    BalanceOddRows(image);
    // An equal copy must give equal pixels, so the result may not depend on state left by the
    // first call.
    BalanceOddRows(again);
    EXPECT_TRUE(SamePixels(image, again));
    for (const TBWImage* p : {image.Main.get(), image.Red.get(), image.Blue.get()}) {
        const std::vector<float> odd = RowValues(*p, 1);
        const std::vector<float> even = RowValues(*p, 0);
        for (const double f : {0.1, 0.3, 0.5, 0.95})
            EXPECT_NEAR(odd[static_cast<size_t>(f * odd.size())], even[static_cast<size_t>(f * even.size())],
                        3.0)
                << f;
    }
    // The even rows are the reference and stay as they were; row 88 is the last of them.
    for (int32_t x = 0; x < 120; ++x)
        EXPECT_EQ(image.Main->GetPixel(x, 88), before.Main->GetPixel(x, 88));
}

TEST(BalanceOddRows, SmallPlanesStayInsideTheirSamples)
{
    TAImage image, before;
    // One row: no pair to draw, nothing happens.
    image.Resize(10, 1, false);
    FillRandom(*image.Main, 52);
    image.CopyTo(before);
    BalanceOddRows(image);
    EXPECT_TRUE(SamePixels(image, before));
    // Ten pixels: the 95 % index round(9.5) = 10 is held at the last sample.
    image.Resize(5, 2, false);
    FillRandom(*image.Main, 53);
    BalanceOddRows(image);
    for (int32_t i = 0; i < 10; ++i)
        EXPECT_TRUE(std::isfinite(image.Main->Data[i]));
}

TEST(AverageRowPairs, EachRowTakesTheMeanWithTheNextOne)
{
    TAImage image, before;
    image.Resize(4, 1, false);
    FillRandom(*image.Main, 54);
    image.CopyTo(before);
    AverageRowPairs(image);
    EXPECT_TRUE(SamePixels(image, before));

    image.Resize(3, 4, true);
    // The rows hold 0, 10, 40 and 90 plus x, which gives 5, 25 and 65; the last row has no
    // successor and stays at 90. The means need the values from before the call: had row 2 already
    // become 65, row 1 would get 37.5 instead of 25.
    for (TBWImage* p : {image.Main.get(), image.Red.get(), image.Blue.get()})
        PaintPlane(*p, [](int32_t x, int32_t y) { return 10 * y * y + x; });
    AverageRowPairs(image);
    for (const TBWImage* p : {image.Main.get(), image.Red.get(), image.Blue.get()})
        for (int32_t x = 0; x < 3; ++x) {
            EXPECT_EQ(p->GetPixel(x, 0), 5 + x);
            EXPECT_EQ(p->GetPixel(x, 1), 25 + x);
            EXPECT_EQ(p->GetPixel(x, 2), 65 + x);
            EXPECT_EQ(p->GetPixel(x, 3), 90 + x);
        }
}

} // namespace ov::row_balance_test
