/*
 * Tests hue and saturation changes on whole images and the correction of a single colour channel.
 * Small images with known colours check the arithmetic: a luminance of 0.3 R + 0.59 G + 0.11 B is
 * the grey that saturation pulls towards or pushes away from, and hue is given in turns. Larger
 * random images compare the four-lane kernels with the scalar ones. The background fade, the
 * selection mask and the channel numbers are each checked by comparing a filtered image with its
 * source or with a second run.
 */
#include "imaging/HueSaturation.h"

#include "base/image/TAImage.h"
#include "core/imaging/ImagingTestSupport.h"
#include "imaging/CorrectChannelFilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>

namespace ov {
namespace {

using test::FillPlaneWith;
using test::FillRandom;
using test::SamePixels;
using test::SetRgb;
using test::TSseGuard;

// Equal within a relative 1e-6: the correction's two weighted terms may
// round a pixel it leaves alone by one unit.
::testing::AssertionResult NearPixels(const TAImage& a, const TAImage& b)
{
    // The tolerance follows the size of b: 2e-4 at a value of 200, and 1e-6 for values up to 1.
    // The first channel beyond it ends the search and is reported with its position.
    for (int32_t y = 0; y < a.Height(); ++y) {
        for (int32_t x = 0; x < a.Width(); ++x) {
            const TAImage::TRgb p = a.GetRGB(x, y), q = b.GetRGB(x, y);
            for (const auto& [u, v] : {std::pair{p.R, q.R}, std::pair{p.G, q.G}, std::pair{p.B, q.B}}) {
                if (std::fabs(u - v) > 1e-6f * std::max(1.0f, std::fabs(v)))
                    return ::testing::AssertionFailure()
                           << "(" << x << ", " << y << "): " << u << " against " << v;
            }
        }
    }
    return ::testing::AssertionSuccess();
}

// One colour pixel through the filter; returns (R, G, B).
TAImage::TRgb HueOf(float r, float g, float b, float h, float s)
{
    TAImage image;
    image.Resize(1, 1, true);
    SetRgb(image, 0, 0, r, g, b);
    // The image is its own source here, and the background limits are 0 with sparing off, so only
    // hue and saturation act.
    HueSaturateFilter(image, image, h, s, 0.0f, 0.0f, false);
    return image.GetRGB(0, 0);
}

TEST(HueSaturationTest, SinglePixels)
{
    struct TCase
    {
        float R, G, B, H, S;
        float ER, EG, EB;
    };
    // Comes to 60 + 59 + 5.5 = 124.5, where full desaturation takes the three channels.
    const float grey = 0.3f * 200.0f + 0.59f * 100.0f + 0.11f * 50.0f;
    // A third of a turn takes red to green and a sixth takes it to yellow. In the last case blue
    // would be 2 x 50 - 124.5 = -24.5, and the expected 0 shows that negative results are cut off.
    const TCase cases[] = {
        {200, 100, 50, 0.0f, 0.0f, 200, 100, 50},
        {200, 100, 50, 0.0f, -1.0f, grey, grey, grey},
        {1, 0, 0, 1.0f / 3.0f, 0.0f, 0, 1, 0},
        {1, 0, 0, 2.0f / 3.0f, 0.0f, 0, 0, 1},
        {0, 1, 0, -1.0f / 3.0f, 0.0f, 1, 0, 0},
        {1, 0, 0, 1.0f / 6.0f, 0.0f, 1, 1, 0},
        // Doubling the saturation: X + (X - Y) with g = 2 s.
        {200, 100, 50, 0.0f, 0.5f, 2 * 200 - grey, 2 * 100 - grey, 0},
    };
    for (const TCase& c : cases) {
        const TAImage::TRgb v = HueOf(c.R, c.G, c.B, c.H, c.S);
        EXPECT_NEAR(v.R, c.ER, 1e-3) << c.H << " " << c.S;
        EXPECT_NEAR(v.G, c.EG, 1e-3) << c.H << " " << c.S;
        EXPECT_NEAR(v.B, c.EB, 1e-3) << c.H << " " << c.S;
    }
    // A whole turn leaves every colour as it was.
    const TAImage::TRgb turned = HueOf(200, 100, 50, 1.0f, 0.0f);
    // 150 is the spread between the largest and the smallest channel, so the error allowed for a
    // turn is 0.0015.
    EXPECT_NEAR(turned.R, 200.0f, 150 * 1e-5);
    EXPECT_NEAR(turned.G, 100.0f, 150 * 1e-5);
    EXPECT_NEAR(turned.B, 50.0f, 150 * 1e-5);
}

TEST(HueSaturationTest, SparingTheBackground)
{
    // Green at 900, 1500 and 2500 lies below, in the middle of and above the limits 1000 and 2000.
    // The middle pixel has luminance 420 + 885 + 187 = 1492 and weight 0.5, so its red becomes
    // (1492 + 1400) / 2 = 1446. A weight taken from the luminance or the channel mean would miss
    // one half.
    TAImage image;
    image.Resize(3, 1, true);
    SetRgb(image, 0, 0, 800, 900, 850);
    SetRgb(image, 1, 0, 1400, 1500, 1700);
    SetRgb(image, 2, 0, 2600, 2500, 2400);
    TAImage full;
    image.CopyTo(full);
    HueSaturateFilter(full, image, 0.0f, -1.0f, 1000.0f, 2000.0f, false);
    TAImage spared;
    image.CopyTo(spared);
    HueSaturateFilter(spared, image, 0.0f, -1.0f, 1000.0f, 2000.0f, true);
    EXPECT_EQ(spared.GetRGB(0, 0).R, 800.0f);
    EXPECT_FLOAT_EQ(spared.GetRGB(1, 0).R, (full.GetRGB(1, 0).R + 1400.0f) * 0.5f);
    EXPECT_FLOAT_EQ(spared.GetRGB(1, 0).B, (full.GetRGB(1, 0).B + 1700.0f) * 0.5f);
    EXPECT_EQ(spared.GetRGB(2, 0).G, full.GetRGB(2, 0).G);
}

// The four-lane kernel of large images gives the scalar kernel's bits.
TEST(HueSaturationTest, LanesMatchTheScalarKernel)
{
    TAImage source;
    source.Resize(400, 200, true);
    FillRandom(source, 12);
    // A few greys, blacks and negative values among them.
    SetRgb(source, 3, 3, 50, 50, 50);
    SetRgb(source, 4, 3, 0, 0, 0);
    SetRgb(source, 5, 3, -20, 10, 30);
    for (const float s : {-0.7f, 0.0f, 0.6f}) {
        for (const float h : {0.0f, 0.21f, -0.45f}) {
            TAImage fast, plain;
            fast.Resize(400, 200, true);
            plain.Resize(400, 200, true);
            {
                // The guard lives only within its braces, so the setting for one run does not
                // overlap with that for the other.
                const TSseGuard sse(true);
                HueSaturateFilter(fast, source, h, s, 300.0f, 600.0f, true);
            }
            {
                const TSseGuard sse(false);
                HueSaturateFilter(plain, source, h, s, 300.0f, 600.0f, true);
            }
            EXPECT_TRUE(SamePixels(fast, plain)) << h << " " << s;
        }
    }
    TAImage fast, plain;
    fast.Resize(400, 200, true);
    plain.Resize(400, 200, true);
    {
        const TSseGuard sse(true);
        // The adaptive filter is compared separately, as its weights depend on levels found in the
        // image.
        SaturateFilterAdaptive(fast, source, 0.8f, 0.3f, 0.4f);
    }
    {
        const TSseGuard sse(false);
        SaturateFilterAdaptive(plain, source, 0.8f, 0.3f, 0.4f);
    }
    EXPECT_TRUE(SamePixels(fast, plain));
}

TEST(HueSaturationTest, AdaptiveSaturation)
{
    TAImage source;
    source.Resize(100, 100, true);
    // Green spread evenly over 0 .. 9999; red and blue around it.
    for (int32_t y = 0; y < 100; ++y) {
        for (int32_t x = 0; x < 100; ++x) {
            // The luminance is g + 6.8, so red stands 23.2 above it at every pixel and gain never
            // divides by zero.
            const float g = static_cast<float>(y * 100 + x);
            SetRgb(source, x, y, g + 30.0f, g, g - 20.0f);
        }
    }
    TAImage dest;
    dest.Resize(100, 100, true);
    // No background fade; the highlight fade starts at q90 - 0.2 (q90 - q20).
    SaturateFilterAdaptive(dest, source, 0.5f, 0.0f, 1.0f);
    // Measures how far red has moved from the source luminance relative to its old distance: 1
    // means unchanged, 2 means doubled.
    const auto gain = [&](int32_t x, int32_t y) {
        const TAImage::TRgb s = source.GetRGB(x, y), d = dest.GetRGB(x, y);
        const float lum = 0.3f * s.R + 0.59f * s.G + 0.11f * s.B;
        return (d.R - lum) / (s.R - lum);
    };
    // Mid-level pixels: both weights 1, J = 1, the distance to the luminance doubles.
    EXPECT_NEAR(gain(50, 40), 2.0f, 1e-3);
    // Green is 110 here, near the dark end. The gain is still 2 because the background fade is
    // off; the highlight fade begins near 9000 - 0.2 x 7000 = 7600, well above it.
    EXPECT_NEAR(gain(10, 1), 2.0f, 1e-3);
    // The brightest pixels get less.
    EXPECT_LT(gain(99, 99), 1.6f);
    EXPECT_GT(gain(99, 99), 1.0f);

    // Amount 0 copies, a negative amount desaturates.
    SaturateFilterAdaptive(dest, source, 0.0f, 0.5f, 0.5f);
    EXPECT_TRUE(SamePixels(dest, source));
    // At -1 red and blue must meet at the luminance, so their equality alone proves full
    // desaturation.
    SaturateFilterAdaptive(dest, source, -1.0f, 0.5f, 0.5f);
    EXPECT_FLOAT_EQ(dest.GetRGB(50, 40).R, dest.GetRGB(50, 40).B);
}

TEST(HueSaturationTest, MonoAndMaskedImages)
{
    TAImage mono;
    mono.Resize(8, 8, false);
    FillPlaneWith(*mono.Main, 5.0f);
    HueSaturateFilter(mono, mono, 0.3f, 0.5f, 0.0f, 0.0f, false);
    EXPECT_EQ(mono.Main->GetPixelFast(2, 2), 5.0f);

    // Outside the selection the source comes back.
    TAImage source;
    source.Resize(20, 20, true);
    FillRandom(source, 4);
    TAImage dest;
    dest.Resize(20, 20, true);
    // The -1 stands for pixels that were not written: an unselected pixel must receive the source
    // value and may not keep what dest held before.
    dest.Fill(-1.0f);
    dest.Mask.Allocate();
    dest.Mask.Fill(0);
    // 65535 is the largest 16-bit value and selects row 10 fully, so that row shows the
    // desaturated result without any blend.
    for (int32_t x = 0; x < 20; ++x)
        dest.Mask.SetValue(x, 10, 65535);
    HueSaturateFilter(dest, source, 0.0f, -1.0f, 0.0f, 0.0f, false);
    EXPECT_EQ(dest.GetRGB(3, 2).R, source.GetRGB(3, 2).R);
    EXPECT_FLOAT_EQ(dest.GetRGB(3, 10).R, dest.GetRGB(3, 10).B);
}

TEST(CorrectChannelFilterTest, GreyStaysGrey)
{
    TAImage source;
    source.Resize(50, 50, true);
    // Only Main is random and the other two planes are copies of it, so no channel exceeds or
    // falls short of the others at any pixel and none of the six corrections has anything to act
    // on.
    FillRandom(*source.Main, 2);
    source.Main->CopyDataTo(*source.Red);
    source.Main->CopyDataTo(*source.Blue);
    source.SetLevels(0.0f, 1000.0f, 0);
    for (int32_t channel = 0; channel < 6; ++channel) {
        TAImage dest;
        dest.Resize(50, 50, true);
        CorrectChannelFilter(dest, &source, channel, 0.8f, 0.5f, 0.2f, 0.5f, false);
        EXPECT_TRUE(NearPixels(dest, source)) << channel;
    }
}

TEST(CorrectChannelFilterTest, ExcessAndDeficit)
{
    TAImage source;
    source.Resize(60, 60, true);
    FillRandom(*source.Main, 2, 100.0f, 200.0f);
    source.Main->CopyDataTo(*source.Red);
    source.Main->CopyDataTo(*source.Blue);
    // A green excess in one corner.
    for (int32_t y = 0; y < 10; ++y) {
        for (int32_t x = 0; x < 10; ++x)
            *source.Main->PixelPtr(x, y) += 60.0f;
    }
    source.SetLevels(0.0f, 400.0f, 0);
    TAImage dest;
    dest.Resize(60, 60, true);
    // Channel 0 takes down a green excess. The corner has 60 more green than red and blue, so
    // green falls and red rises, while (40, 40) is grey and must keep its value.
    CorrectChannelFilter(dest, &source, 0, 1.0f, 1.0f, 0.0f, 1.0f, false);
    const TAImage::TRgb before = source.GetRGB(5, 5), after = dest.GetRGB(5, 5);
    EXPECT_LT(after.G, before.G);
    EXPECT_GT(after.R, before.R);
    EXPECT_NEAR(dest.GetRGB(40, 40).G, source.GetRGB(40, 40).G, 1e-3);

    // The same corner is a deficit of red and blue: magenta (too little
    // green) does nothing there, cyan lifts red.
    CorrectChannelFilter(dest, &source, 4, 1.0f, 1.0f, 0.0f, 1.0f, false);
    // Channel 4 looks for too little green, the opposite of what the corner holds, so the output
    // must return to the source although dest still held the result of the previous call.
    EXPECT_TRUE(NearPixels(dest, source));
    CorrectChannelFilter(dest, &source, 5, 1.0f, 1.0f, 0.0f, 1.0f, false);
    EXPECT_GT(dest.GetRGB(5, 5).R, before.R);
}

TEST(CorrectChannelFilterTest, ShowAndCopies)
{
    TAImage source;
    source.Resize(30, 30, true);
    FillRandom(source, 6);
    source.SetLevels(0.0f, 1000.0f, 0);
    TAImage dest;
    dest.Resize(30, 30, true);
    CorrectChannelFilter(dest, &source, 1, 0.0f, 0.5f, 0.5f, 0.5f, false);
    EXPECT_TRUE(SamePixels(dest, source));
    // Channel 7 lies outside the six used above and yields a plain copy, even with the coarse
    // amount at 0.5.
    CorrectChannelFilter(dest, &source, 7, 0.5f, 0.5f, 0.5f, 0.5f, false);
    EXPECT_TRUE(SamePixels(dest, source));

    // Show with coarse 0: a dimmed grey, lit where red exceeds the others.
    CorrectChannelFilter(dest, &source, 1, 0.0f, 0.5f, 0.5f, 0.5f, true);
    int32_t lit = 0;
    for (int32_t y = 0; y < 30; ++y) {
        for (int32_t x = 0; x < 30; ++x) {
            const TAImage::TRgb s = source.GetRGB(x, y), d = dest.GetRGB(x, y);
            // The mean is capped at the upper level and compressed to a fifth of the range above
            // the lower one: channels adding up to 1500 give 499.5 x 0.2 = 99.9, and the brightest
            // grey is 200.
            const float t = (std::min(1000.0f, (s.R + s.G + s.B) * 0.333f) - 0.0f) * 0.2f + 0.0f;
            ASSERT_NEAR(d.G, t, 1e-3);
            ASSERT_NEAR(d.B, t, 1e-3);
            ASSERT_GE(d.R, d.G);
            if (d.R > d.G) ++lit;
        }
    }
    // Without this check the loop would also pass if no pixel were ever lit, since equal channels
    // satisfy d.R >= d.G.
    EXPECT_GT(lit, 0);

    // Without a source the image serves as its own.
    TAImage self;
    // dest still holds the show result of the call above, so the same arguments with a null source
    // must reproduce it pixel for pixel.
    source.CopyTo(self);
    CorrectChannelFilter(self, nullptr, 1, 0.0f, 0.5f, 0.5f, 0.5f, true);
    EXPECT_TRUE(SamePixels(self, dest));
}

} // namespace
} // namespace ov
