// The LRGB dialog's model: the colour of the colour image's display bitmap
// with the luminance image's brightness, in its three colour models, with
// denoise and the colour image aligned onto the luminance.

#include "dialogs/LrgbModel.h"
#include "base/image/TAImage.h"
#include "base/image/TBWImage.h"
#include "core/app/CommandTestSupport.h"
#include "documents/drawing/TImg32.h"

#include <gtest/gtest.h>

namespace ov::test {
namespace lrgb_model_test {

class LrgbModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetLrgbModel();
        // A 6 x 4 luminance ramp 100 .. 600 along x; levels 200 .. 500.
        luminance.Resize(6, 4, false);
        for (int32_t y = 0; y < 4; ++y)
            for (int32_t x = 0; x < 6; ++x)
                *luminance.Main->PixelPtr(x, y) = 100.0f + 100.0f * x;
        dest.Resize(6, 4, true);
        dest.SetBlackLevel(200.0f);
        dest.SetWhiteLevel(500.0f);
        picture.SetSize(6, 4);
    }
    void TearDown() override { ResetLrgbModel(); }

    void Paint(uint32_t colour)
    {
        for (int32_t y = 0; y < 4; ++y)
            for (int32_t x = 0; x < 6; ++x)
                picture.SetPixel(x, y, colour);
    }

    TAImage luminance, dest;
    TImg32 picture{false};
};

TEST_F(LrgbModelTest, AtAndBeyondTheLevelsTheLuminanceComesOutGrey)
{
    Paint(0xC04020u);
    for (int32_t model = 0; model < 3; ++model) {
        LrgbModel().Model = model;
        LrgbModel().Compose(dest, luminance, picture);
        for (int32_t x : {0, 1, 4, 5}) {
            const TAImage::TRgb v = dest.GetRGB(x, 1);
            const float l = 100.0f + 100.0f * x;
            EXPECT_EQ(v.R, l) << model << " " << x;
            EXPECT_EQ(v.G, l);
            EXPECT_EQ(v.B, l);
        }
        const TAImage::TRgb mid = dest.GetRGB(2, 1);
        EXPECT_GT(mid.R, mid.B) << model;
    }
    EXPECT_EQ(LrgbModel().GetSettingsText(), "RGB 5");
}

TEST_F(LrgbModelTest, DenoiseLiftsTheColourAndRgbSpreadsTheExcess)
{
    // Denoise 100 lifts each byte by 50: (0, 0, 255) becomes (0.16, 0.16, 1).
    Paint(0x0000FFu);
    LrgbModel().Model = 2;
    LrgbModel().Denoise = 100.0;
    // Levels 200 .. 1200 and x = 2: t = 0.1, no channel passes 1.
    dest.SetWhiteLevel(1200.0f);
    LrgbModel().Compose(dest, luminance, picture);
    TAImage::TRgb v = dest.GetRGB(2, 0);
    const double lift = 50.0 / 305.0;
    EXPECT_NEAR((v.R - 200.0) / (v.B - 200.0), lift, 1e-3);
    EXPECT_NEAR(v.R, v.G, 1e-3);
    EXPECT_EQ(LrgbModel().GetSettingsText(), "RGB 100");

    // Pure red without denoise at t = 1/3: red would reach 1 / 3 / 0.2126;
    // it is cut to 1 and 0.3 of its excess goes to all three channels, so
    // saturated highlights turn whitish.
    Paint(0xFF0000u);
    LrgbModel().Denoise = 0.0;
    dest.SetWhiteLevel(500.0f);
    LrgbModel().Compose(dest, luminance, picture);
    v = dest.GetRGB(2, 0);
    const double spread = 0.3 * (1.0 / 3.0 / 0.2126 - 1.0);
    EXPECT_NEAR(v.G, 200.0 + 300.0 * spread, 0.05);
    EXPECT_NEAR(v.B, v.G, 1e-3);
    EXPECT_NEAR(v.R, 200.0 + 300.0 * (1.0 + spread), 0.05);
}

TEST_F(LrgbModelTest, AManualShiftReachesTheResultUntilNoneIsChosen)
{
    // A picture red on its left half, blue on its right.
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 6; ++x)
            picture.SetPixel(x, y, x < 3 ? 0xFF2020u : 0x2020FFu);
    TAstroDocument* lum = TAstroDocument::CreateBlank(6, 4, false, true).release();
    TAstroDocument* col = TAstroDocument::CreateBlank(6, 4, true, true).release();
    LrgbModel().Luminance.Bind(lum);
    LrgbModel().Colour.Bind(col);
    LrgbModel().Model = 0;
    LrgbModel().Compose(dest, luminance, picture);
    TAImage::TRgb v = dest.GetRGB(2, 2);
    EXPECT_GT(v.R, v.B);
    // The colour image one pixel to the right: luminance column 2 takes the
    // colour of picture column 3.
    LrgbModel().SetAlign(TChannelAlign::Manual);
    LrgbModel().ManualStep(TAlignStep::Shift, 1, 1.0);
    LrgbModel().Compose(dest, luminance, picture);
    v = dest.GetRGB(2, 2);
    EXPECT_LT(v.R, v.B);
    LrgbModel().SetAlign(TChannelAlign::None);
    EXPECT_TRUE(LrgbModel().ColourMatrix.IsIdentity());
    delete lum;
    delete col;
}

} // namespace lrgb_model_test
} // namespace ov::test
