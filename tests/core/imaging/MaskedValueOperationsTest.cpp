/*
 * Checks the two value operations that work through the selection mask, scaling with an offset and
 * replacing beyond a threshold. A shared helper builds a colour image with full, zero and half
 * weights inside a small rectangle and NaN everywhere else, and the tests compare the pixels with
 * hand-mixed results. The last test runs both operations on an image whose mask was never
 * allocated.
 */
#include "base/image/TAImage.h"
#include "core/imaging/ImagingTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace ov {
namespace {

// A colour image of 12 x 10 with a selection over (3, 4) .. (8, 6): weights
// 65535 in column 3, 0 in column 4, 32768 in the others; every pixel outside
// that rectangle is NaN, so a read there would show in the result.
void MakeSelected(TAImage& image, float inside)
{
    test::MakeBlank(image, 12, 10, true);
    for (TBWImage* p : {image.Main.get(), image.Red.get(), image.Blue.get()})
        test::FillPlaneWith(*p, std::numeric_limits<float>::quiet_NaN());
    // The mask values are written first and BoundsValid is cleared afterwards, so bounds stored
    // earlier are not taken for those of the new selection.
    image.Mask.Allocate();
    for (int32_t y = 4; y <= 6; ++y) {
        for (int32_t x = 3; x <= 8; ++x) {
            image.Mask.SetValue(x, y, x == 3 ? 65535 : x == 4 ? 0 : 32768);
            image.SetPixelAll(x, y, inside);
        }
    }
    image.Mask.BoundsValid = false;
}

// Repeats the rectangle of MakeSelected, and the two have to change together. Column 4 counts as
// inside although its weight is 0.
bool InRect(int32_t x, int32_t y)
{
    return x >= 3 && x <= 8 && y >= 4 && y <= 6;
}

TEST(ScaleOffsetInMask, MixesEachPixelWithItsResultByItsWeight)
{
    TAImage image;
    MakeSelected(image, 10.0f);
    image.ScaleOffsetInMask(5.0, 2.0); // (p + 5) * 2 = 30 at full weight
    for (const TBWImage* p : {image.Main.get(), image.Red.get(), image.Blue.get()}) {
        for (int32_t y = 0; y < 10; ++y) {
            for (int32_t x = 0; x < 12; ++x) {
                const float v = p->GetPixelFast(x, y);
                if (!InRect(x, y)) {
                    ASSERT_TRUE(std::isnan(v)) << x << ", " << y;
                    continue;
                }
                // The half weight is 32768 / 65535 = 0.500008, with 0.499992 left for the old
                // value, so the mix of 30 and 10 is 20.00015 rather than exactly 20.
                const float want = x == 3 ? 30.0f : x == 4 ? 10.0f : 30.0f * 0.500008f + 10.0f * 0.499992f;
                ASSERT_NEAR(v, want, 1e-4f) << x << ", " << y;
            }
        }
    }
}

TEST(ReplaceInMask, ReplacesOnlyBeyondTheThresholdAndByWeight)
{
    TAImage image;
    MakeSelected(image, 1000.0f);
    image.SetPixelAll(5, 5, 1001.0f);
    image.SetPixelAll(3, 4, 1001.0f);
    image.SetPixelAll(4, 4, 1001.0f);
    image.ReplaceInMask(1000.0f, 0.0f, false); // "Clamp maximum" 1000 with 0
    EXPECT_EQ(image.GetPixel(6, 5), 1000.0f) << "a pixel at the threshold stays";
    EXPECT_EQ(image.GetPixel(3, 4), 0.0f);
    EXPECT_EQ(image.GetPixel(4, 4), 1001.0f) << "weight 0";
    // Replacing with 0 at half weight leaves only the old value's share, 1001 x 0.499992 = 500.49.
    EXPECT_NEAR(image.GetPixel(5, 5), 1001.0f * 0.499992f, 1e-2f);
    EXPECT_NEAR(image.Red->GetPixelFast(5, 5), 1001.0f * 0.499992f, 1e-2f);
    EXPECT_TRUE(std::isnan(image.Blue->GetPixelFast(2, 4)));

    image.ReplaceInMask(1000.0f, 5000.0f, true); // "Clamp minimum": values below 1000
    // The first call left 0 here, which is below 1000, so full weight now gives 5000.
    EXPECT_EQ(image.GetPixel(3, 4), 5000.0f);
    EXPECT_EQ(image.GetPixel(6, 5), 1000.0f);
}

TEST(MaskedValueOperations, NothingWithoutMaskValues)
{
    TAImage image;
    test::MakeBlank(image, 6, 6, false);
    test::FillPlaneWith(*image.Main, 3.0f);
    // If these calls took effect, 3 would become (3 + 1) x 2 = 8 and then 9, being above the
    // threshold of 1.
    image.ScaleOffsetInMask(1.0, 2.0);
    image.ReplaceInMask(1.0f, 9.0f, false);
    for (int32_t i = 0; i < image.PixelCount(); ++i)
        ASSERT_EQ(image.Main->Data[i], 3.0f);
}

} // namespace
} // namespace ov
