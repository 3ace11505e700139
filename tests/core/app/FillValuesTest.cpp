// What the fill dialog starts from: stored parameters, the selection and the
// limits of an image, a mask in place of the rectangle.

#include "app/filters/FillValues.h"
#include "base/image/TAImage.h"
#include "core/app/CommandTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ov::test {
namespace fill_values_test {

TEST(FillValues, StoredParametersPresetTheMemory)
{
    struct TCase
    {
        double P3;
        double P8;
        int32_t Mode;
        bool Outside;
    };
    // The modes fit P3 less one, rounded half to even and held to 0..2: 2.5 gives 1.5 and so 2,
    // 1.5 gives 0.5 and so 0, 7 is cut to 2, and NAN counts as 0. A P8 other than zero, negative
    // included, means outside.
    const TCase cases[] = {{3, 1, 2, true},    {7, 0, 2, false},   {0, 0, 0, false},  {1, -1, 0, true},
                           {2.5, 0, 2, false}, {1.5, 0, 0, false}, {NAN, 0, 0, false}};
    for (const TCase& c : cases) {
        // Starts from the opposite, so a preset that left Outside alone would fail.
        FillMemory().Outside = !c.Outside;
        PresetFillMemory({4.5, 0.25, c.P3, 1, 2, 3, 4, c.P8});
        EXPECT_EQ(FillMemory().ModeIndex, c.Mode) << c.P3;
        EXPECT_EQ(FillMemory().Outside, c.Outside) << c.P8;
        EXPECT_EQ(FillMemory().Value, 4.5);
        EXPECT_EQ(FillMemory().Noise, 0.25);
    }
    // The memory outlives the test, so it is put back to its defaults.
    FillMemory() = {};
}

class FillFrameTest : public CommandTest
{
};

TEST_F(FillFrameTest, SelectionLimitsAndMask)
{
    const TFillFrame none = FillFrameOf(nullptr);
    EXPECT_EQ(none.MaxX, 30000);
    EXPECT_EQ(none.MaxY, 30000);
    EXPECT_EQ(none.Rect.X1, 0);
    EXPECT_EQ(none.Rect.Y2, 0);
    EXPECT_FALSE(none.Masked);

    TAstroDocument* document = Open(40, 30, 1.0f);
    TFillFrame whole = FillFrameOf(document);
    EXPECT_EQ(whole.MaxX, 39);
    EXPECT_EQ(whole.MaxY, 29);
    EXPECT_EQ(whole.Rect.X2, 39);
    EXPECT_EQ(whole.Rect.Y2, 29);

    // The arguments run X1, X2, Y1, Y2, not corner by corner.
    document->SelectRect(3, 12, 4, 20);
    const TFillFrame selected = FillFrameOf(document);
    EXPECT_EQ(selected.Rect.X1, 3);
    EXPECT_EQ(selected.Rect.X2, 12);
    EXPECT_EQ(selected.Rect.Y1, 4);
    EXPECT_EQ(selected.Rect.Y2, 20);

    document->Image->Mask.Allocate();
    document->Image->Mask.SetValue(1, 1, 65535);
    // The mask pixel was written directly, so bounds worked out earlier must not be relied on.
    document->Image->Mask.BoundsValid = false;
    EXPECT_TRUE(FillFrameOf(document).Masked);
}

} // namespace fill_values_test
} // namespace ov::test
