/*
 * Checks how shifts and data borders of several frames add up to one crop, and how the motion of a
 * minor planet is turned into rates per minute. The crop keeps the extremes seen since Init, and
 * the cut widths are rounded from them.
 */
#include "base/image/TAImage.h"
#include "preprocessing/MinorPlanetMotion.h"
#include "preprocessing/TPreprocCrop.h"

#include <gtest/gtest.h>

namespace ov {
namespace {

TEST(TPreprocCropTest, ScalesAndShifts)
{
    TPreprocCrop crop;
    crop.Init(400, 300, true, true, 800, 900);
    EXPECT_EQ(crop.ScaleX, 2.0);
    crop.Init(400, 300, false, true, 600, 150);
    EXPECT_EQ(crop.ScaleX, 1.5);
    EXPECT_EQ(crop.ScaleY, 0.5);
    // With both flags off the new size is ignored and the scale stays at 1.
    crop.Init(400, 300, false, false, 600, 150);
    EXPECT_EQ(crop.ScaleX, 1.0);
    EXPECT_TRUE(crop.IsEmpty());
    EXPECT_EQ(crop.CutLowX(), 0);

    crop.AddShift(2.001, -3.2);
    crop.AddShift(-1.0, 0.0005);
    EXPECT_FALSE(crop.IsEmpty());
    // 2.001 + 0.499 is 2.5: halves go to the even neighbour.
    EXPECT_EQ(crop.CutLowX(), 2);
    // The shift of -1.0 gives 1 + 0.499 = 1.499, rounded to 1; for the Y cut below, 3.2 + 0.499 =
    // 3.699 becomes 4.
    EXPECT_EQ(crop.CutHighX(), 1);
    EXPECT_EQ(crop.CutLowY(), 0);
    EXPECT_EQ(crop.CutHighY(), 4);
    crop.AddShift(3.001, 0.0);
    // 3.001 + 0.499 is 3.5, whose even neighbour is 4.
    EXPECT_EQ(crop.CutLowX(), 4);
}

TEST(TPreprocCropTest, DataBoundsOfTurnedFrames)
{
    TPreprocCrop crop;
    crop.Init(100, 80, false, false, 0, 0);
    // The high sides take the first column and row, 5 and 3. The low sides take the margin at the
    // far end: 89 - 99 = -10 and 77 - 79 = -2.
    crop.AddRect(5, 89, 3, 77);
    EXPECT_EQ(crop.HighX, 5.0);
    EXPECT_EQ(crop.LowX, -10.0);
    EXPECT_EQ(crop.HighY, 3.0);
    EXPECT_EQ(crop.LowY, -2.0);

    // A frame with a zero border of 4 columns on the left and 6 rows at the
    // bottom.
    TAImage frame;
    frame.SetSizeRaw(60, 50, false);
    frame.Main->Fill(100.0f);
    for (int32_t y = 0; y < 50; ++y)
        for (int32_t x = 0; x < 60; ++x)
            if (x < 4 || y < 6) frame.Main->SetPixel(x, y, 0.0f);
    TPreprocCrop turned;
    turned.Init(60, 50, false, false, 0, 0);
    turned.AddFrame(1.5, 1.5, false, frame);
    // The zero border of 4 columns exceeds the shift of 1.5, so the border decides.
    EXPECT_EQ(turned.HighX, 4.0);
    EXPECT_EQ(turned.HighY, 6.0);
    EXPECT_EQ(turned.LowX, 0.0);
    EXPECT_EQ(turned.LowY, 0.0);
    turned.AddFrame(-1.5, 2.5, true, frame);
    // The new shift extends the low side from 0 to -1.5, while 2.5 stays below the 6 already held.
    EXPECT_EQ(turned.LowX, -1.5);
    EXPECT_EQ(turned.HighY, 6.0);
}

TEST(MinorPlanetMotionTest, RatesPerMinute)
{
    MinorPlanetMotion motion;
    // 1/48 day is 30 minutes. The first coordinate moves by 30, which gives 1.0 per minute, and
    // the second by -15, which gives -0.5. Date1 is the Julian date less 2400000.5.
    motion.Init(10.0, 20.0, 2460000.5, 40.0, 5.0, 2460000.5 + 1.0 / 48.0);
    EXPECT_EQ(motion.Kind, 2);
    EXPECT_DOUBLE_EQ(motion.Date1, 60000.0);
    EXPECT_NEAR(motion.Rate(), -0.5, 1e-6);
    EXPECT_NEAR(motion.RateX, 1.0, 1e-6);
    // Equal dates leave no time span to divide by, and both rates come out as 0.
    motion.Init(10.0, 20.0, 2460000.5, 40.0, 5.0, 2460000.5);
    EXPECT_EQ(motion.Rate(), 0.0);
    EXPECT_EQ(motion.RateX, 0.0);
}

} // namespace
} // namespace ov
