/*
 * Checks the state a TAImage starts with and what it reports about itself: serials, sizes, planes,
 * format, mask, thread thresholds, grey values and display levels. A colour image keeps its
 * channels in Red, Main and Blue, a mono image in Main alone, and many tests run the same query on
 * both forms. Two things are shared beyond a single image: the serial counter, which advances with
 * each new image, and the platform's permit for threads, which its test saves and restores.
 */
#include "base/image/TAImage.h"
#include "core/support/PlaneTestSupport.h"
#include "platform/Processor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <thread>
#include <vector>

namespace ov {
namespace {

using test::FillPlane;
using test::MakeColor;

TEST(TAImage, NewImageIsSmallMonoWithItsDefaults)
{
    TAImage image;
    EXPECT_FALSE(image.IsColor());
    EXPECT_EQ(image.Red, nullptr);
    EXPECT_EQ(image.Blue, nullptr);
    EXPECT_EQ(image.Width(), 16);
    EXPECT_EQ(image.Height(), 16);
    EXPECT_EQ(image.Main->Kind, 0);
    EXPECT_EQ(image.Main->Mask, &image.Mask);
    EXPECT_EQ(image.Mask.Width(), 16);
    EXPECT_EQ(image.Mask.Height(), 16);
    EXPECT_FALSE(image.Mask.IsAllocated());
    // Just a lower bound can be checked, because images made by earlier tests in the same process
    // have already advanced the counter.
    EXPECT_GE(image.Serial, 101);
    EXPECT_EQ(image.Mask.Serial(), image.Serial);
    EXPECT_EQ(image.LoadStatus, 0);
    EXPECT_EQ(image.Minimum, 0.0f);
    EXPECT_EQ(image.Maximum, 1.0f);
    EXPECT_EQ(image.Background, 0.0f);
    for (const bool flag : {image.HasWcs, image.HasPhotometry, image.FloatData, image.Modified,
                            image.OutOfMemory, image.IsTemporary, image.SymmetricNoise})
        EXPECT_FALSE(flag);
    EXPECT_TRUE(image.BackupRectangle.IsEmpty());
    EXPECT_TRUE(image.BackupValues.empty());
    EXPECT_EQ(image.SavedVisu, nullptr);
    EXPECT_EQ(image.Header.Count(), 0);
    EXPECT_EQ(image.History.Count(), 0);

    // Display levels 0..255 with the linear curve, tables built.
    EXPECT_EQ(image.Visu.Black, 0.0f);
    EXPECT_EQ(image.Visu.White, 255.0f);
    EXPECT_EQ(image.Visu.CurveKind, 0);
    // The linear curve spreads 0..255 over entries 0..4095: 100 * 255 / 4095 is about 6.2, stored
    // as 6.
    EXPECT_EQ(image.Visu.ByteLut[100], 6);
    EXPECT_EQ(image.Visu.ByteLut[4095], 255);
    EXPECT_EQ(image.Visu.Palette.GetKind(), 0);

    // The default solution is the one for a 384 x 288 frame, not for the 16 x 16 pixels of the new
    // image.
    TWcsSolution expected;
    expected.InitDefault(384, 288);
    EXPECT_EQ(image.Wcs.CRPIX1, expected.CRPIX1);
    EXPECT_EQ(image.Wcs.CRPIX2, expected.CRPIX2);
    EXPECT_EQ(image.Wcs.CRVAL1, expected.CRVAL1);
    EXPECT_EQ(image.Wcs.CRVAL2, expected.CRVAL2);
    EXPECT_EQ(image.Wcs.CD11, expected.CD11);
    EXPECT_EQ(image.Wcs.CD22, expected.CD22);
    EXPECT_EQ(image.Wcs.iCD11, expected.iCD11);
    EXPECT_FALSE(image.Wcs.HasSip);
}

TEST(TAImage, SerialsComeFromTheirOwnCounterAndGoToTheMask)
{
    TAImage a;
    // Planes and masks made in between use their own counters.
    TBWImage plane;
    TAMask mask;
    TAImage b;
    EXPECT_EQ(b.Serial, a.Serial + 1);
    EXPECT_EQ(b.Mask.Serial(), b.Serial);

    // Each thread writes its own block of 100 slots, thread 2 for example 200..299, so the vector
    // needs no lock. The joins must come before the results are read.
    std::vector<int32_t> serials(400);
    std::vector<std::thread> threads;
    for (int32_t t = 0; t < 4; ++t) {
        threads.emplace_back([&serials, t] {
            for (int32_t i = 0; i < 100; ++i) {
                TAImage image;
                serials[t * 100 + i] = image.Serial;
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    // The set drops duplicates, so an equal size means that no two threads got the same serial.
    const std::set<int32_t> unique(serials.begin(), serials.end());
    EXPECT_EQ(unique.size(), serials.size());
    EXPECT_GT(*unique.begin(), b.Serial);
}

TEST(TAImage, SizeQueries)
{
    TAImage image;
    image.Resize(30, 20, false);
    EXPECT_EQ(image.PixelCount(), 600);
    EXPECT_EQ(image.SampleCount(), 600);
    EXPECT_TRUE(image.HasSize(30, 20));
    EXPECT_FALSE(image.HasSize(20, 30));
    // The mean side is (30 + 20) / 2. The diagonal is the square root of 1300, about 36.06, given
    // as 36. The centre is in pixel indices, so it is (30 - 1) / 2 = 14.5 and not 15.
    EXPECT_EQ(image.MeanSide(), 25);
    EXPECT_EQ(image.Diagonal(), 36);
    EXPECT_EQ(image.CenterX(), 14.5);
    EXPECT_EQ(image.CenterY(), 9.5);
    int32_t x = -9;
    int32_t y = 99;
    // Positions may lie outside the image by up to the margin, limits included. With margin 3 the
    // largest y is 19 + 3 = 22; with margin 2 the smallest x is -2.
    image.ClampToMargin(x, y, 2, 3);
    EXPECT_EQ(x, -2);
    EXPECT_EQ(y, 22);
    EXPECT_TRUE(image.InsideMargin(-2, 22, 2, 3));
    EXPECT_FALSE(image.InsideMargin(-3, 0, 2, 3));

    image.Resize(30, 20, true);
    EXPECT_EQ(image.SampleCount(), 1800);
    TAImage mono;
    mono.Resize(30, 20, false);
    // The second argument decides whether the colour state has to match as well as the size.
    EXPECT_TRUE(image.SameSize(mono, false));
    EXPECT_FALSE(image.SameSize(mono, true));
    mono.Resize(20, 30, false);
    EXPECT_FALSE(image.SameSize(mono, false));
}

TEST(TAImage, ColorPlaneAccessorsServeMonoAndColorAlike)
{
    TAImage image;
    // On a mono image both accessors give Main, so callers can read three channels without testing
    // Red and Blue for null.
    EXPECT_EQ(&image.RedPlane(), image.Main.get());
    EXPECT_EQ(&image.BluePlane(), image.Main.get());
    image.Resize(4, 4, true);
    EXPECT_EQ(&image.RedPlane(), image.Red.get());
    EXPECT_EQ(&image.BluePlane(), image.Blue.get());

    // The value is stored in each plane, so the setter has to reach all three or the channels
    // would differ outside the image.
    image.SetOutOfRangeValue(-5.0f);
    EXPECT_EQ(image.OutOfRangeValue(), -5.0f);
    EXPECT_EQ(image.Red->OutValue, -5.0f);
    EXPECT_EQ(image.Blue->OutValue, -5.0f);

    image.SetEdgeExtension(false);
    EXPECT_FALSE(image.Main->EdgeExtend);
    EXPECT_FALSE(image.Red->EdgeExtend);
    EXPECT_FALSE(image.Blue->EdgeExtend);
}

TEST(TAImage, SameContentComparesBitsOfEveryPlane)
{
    TAImage a;
    TAImage b;
    MakeColor(a, 5, 4, 1.0f, 2.0f, 3.0f);
    MakeColor(b, 5, 4, 1.0f, 2.0f, 3.0f);
    EXPECT_TRUE(a.SameContent(b));
    b.Blue->Data[19] = 3.5f;
    EXPECT_FALSE(a.SameContent(b));

    // 0.0 and -0.0 are equal numbers but not the same bits.
    MakeColor(a, 5, 4, 0.0f, 0.0f, 0.0f);
    MakeColor(b, 5, 4, 0.0f, 0.0f, 0.0f);
    b.Red->Data[0] = -0.0f;
    EXPECT_FALSE(a.SameContent(b));

    // The samples are zero in both images; the missing colour planes make the difference.
    TAImage mono;
    mono.Resize(5, 4, false);
    FillPlane(*mono.Main, 0.0f);
    EXPECT_FALSE(mono.SameContent(a));
}

TEST(TAImage, SameFormat)
{
    struct Case
    {
        const char* what;
        void (*change)(TAImage&);
        bool same;
    };
    // Each change is applied to one of two new images. Size does not belong to the format, and the
    // SIP flag is ignored as long as neither image has a solution.
    const Case cases[] = {
        {"equal", [](TAImage&) {}, true},
        {"colour", [](TAImage& i) { i.Resize(16, 16, true); }, false},
        {"float data", [](TAImage& i) { i.FloatData = true; }, false},
        {"solution", [](TAImage& i) { i.HasWcs = true; }, false},
        {"photometry", [](TAImage& i) { i.HasPhotometry = true; }, false},
        {"SIP without solution", [](TAImage& i) { i.Wcs.HasSip = true; }, true},
        {"size", [](TAImage& i) { i.Resize(40, 40, false); }, true},
    };
    for (const Case& c : cases) {
        TAImage a;
        TAImage b;
        c.change(b);
        EXPECT_EQ(a.SameFormat(&b), c.same) << c.what;
    }
    TAImage a;
    EXPECT_FALSE(a.SameFormat(nullptr));

    TAImage b;
    a.HasWcs = true;
    b.HasWcs = true;
    EXPECT_TRUE(a.SameFormat(&b));
    b.Wcs.HasSip = true;
    EXPECT_FALSE(a.SameFormat(&b));
}

TEST(TAImage, ActiveMaskAndMaskCopy)
{
    TAImage a;
    TAImage b;
    EXPECT_FALSE(a.HasActiveMask());
    a.Mask.Allocate();
    a.Mask.Fill(1234);
    EXPECT_TRUE(a.HasActiveMask());

    // The target has no mask values yet, so the copy also has to allocate them.
    a.CopyMaskTo(b);
    ASSERT_TRUE(b.Mask.IsAllocated());
    EXPECT_EQ(b.Mask.GetValue(7, 7), 1234);

    // A mask of another size is not touched.
    TAImage c;
    c.Resize(20, 16, false);
    a.CopyMaskTo(c);
    EXPECT_FALSE(c.Mask.IsAllocated());

    // Without values in this mask, the other keeps its selection.
    TAImage d;
    d.CopyMaskTo(b);
    ASSERT_TRUE(b.Mask.IsAllocated());
    EXPECT_EQ(b.Mask.GetValue(0, 0), 1234);
}

TEST(TAImage, LoadStatusAndPaletteKind)
{
    TAImage image;
    image.AddLoadStatus(128);
    // Status bits are combined with OR, so the repeated 128 counts once: 128 | 132 = 132, where a
    // sum would give 260.
    image.AddLoadStatus(4 | 128);
    EXPECT_EQ(image.LoadStatus, 132);

    EXPECT_FALSE(image.PaletteIsKind1());
    image.Visu.Palette.Kind = 1;
    EXPECT_TRUE(image.PaletteIsKind1());
}

TEST(TAImage, ThreadThresholds)
{
    struct Case
    {
        int32_t w, h;
        bool color;
        bool large, colorThreads, largeColor;
    };
    // The cases sit on both sides of each limit. Large needs at least 76,800 pixels and both sides
    // above 20, whatever the colour state. The colour checks need a colour image with at least
    // 640,000 pixels, or 2,000,000 for IsLargeColor.
    const Case cases[] = {
        {16, 16, false, false, false, false},
        {320, 240, false, true, false, false},  // exactly 76,800 pixels
        {280, 274, false, false, false, false}, // 76,720
        {20, 3840, false, false, false, false}, // 76,800 but a side of 20
        {21, 3658, false, true, false, false},
        {800, 800, false, true, false, false}, // large, but mono
        {800, 800, true, true, true, false},   // exactly 640,000
        {800, 799, true, true, false, false},  // 639,200
        {1999, 1000, true, true, true, false}, // 1,999,000
        {2000, 1000, true, true, true, true},  // exactly 2,000,000
        {30000, 21, true, true, false, false}, // 630,000
    };
    // The permit is process-wide, so it is put back after the loop. The checks in the loop are
    // non-fatal EXPECTs; an ASSERT would return early and leave the permit changed for later
    // tests.
    const bool permit = platform::GetPermitMT();
    for (const Case& c : cases) {
        TAImage image;
        image.Resize(c.w, c.h, c.color);
        EXPECT_EQ(image.IsLargeForThreads(), c.large) << c.w << " x " << c.h;
        EXPECT_EQ(image.IsColorForThreads(), c.colorThreads) << c.w << " x " << c.h;
        EXPECT_EQ(image.IsLargeColor(), c.largeColor) << c.w << " x " << c.h;
        platform::SetPermitMT(true);
        EXPECT_EQ(image.UseColorThreads(), c.colorThreads) << c.w << " x " << c.h;
        platform::SetPermitMT(false);
        EXPECT_FALSE(image.UseColorThreads()) << c.w << " x " << c.h;
    }
    platform::SetPermitMT(permit);
}

TEST(TAImage, GrayValueWeightsTheChannels)
{
    TAImage image;
    MakeColor(image, 3, 2, 10.0f, 20.0f, 30.0f);
    // Red, main and blue weigh 0.30, 0.59 and 0.11: 3 + 11.8 + 3.3 = 18.1.
    EXPECT_FLOAT_EQ(image.GetPixelGray(1, 1), 18.1f);
    image.SetOutOfRangeValue(-7.0f);
    // Valid x runs from 0 to 2 here, so x = 3 is the first position outside.
    EXPECT_EQ(image.GetPixelGray(3, 0), -7.0f);
    EXPECT_EQ(image.GetPixelGray(0, -1), -7.0f);

    TAImage mono;
    mono.Resize(3, 2, false);
    FillPlane(*mono.Main, 42.0f);
    EXPECT_EQ(mono.GetPixelGray(2, 1), 42.0f);
}

TEST(TAImage, SetLevelsOrdersAndRoundsThenBuildsTheTables)
{
    struct Case
    {
        float black, white;
        bool floatData;
        float expectBlack, expectWhite;
    };
    // When black is above white it is lowered to white and the two are not swapped: 300 and 200
    // give 200 and 200. Levels are rounded to whole numbers unless the image holds float data, so
    // FloatData must be set before SetLevels is called.
    const Case cases[] = {
        {300.0f, 200.0f, false, 200.0f, 200.0f}, {10.5f, 11.5f, false, 10.0f, 12.0f}, // halves to even
        {-2.5f, 0.4f, false, -2.0f, 0.0f},       {10.5f, 11.5f, true, 10.5f, 11.5f},
        {0.75f, 0.25f, true, 0.25f, 0.25f},
    };
    for (const Case& c : cases) {
        TAImage image;
        image.FloatData = c.floatData;
        image.SetLevels(c.black, c.white, 10);
        EXPECT_EQ(image.Visu.Black, c.expectBlack) << c.black << " " << c.white;
        EXPECT_EQ(image.Visu.White, c.expectWhite) << c.black << " " << c.white;
        EXPECT_EQ(image.Visu.CurveKind, 10);
        // The linear curve would give about 128 in the middle of the table, so 64 shows that the
        // table was rebuilt with curve 10. The entry is the same for all these levels.
        EXPECT_EQ(image.Visu.ByteLut[2048], 64);
    }
}

} // namespace
} // namespace ov
