/*
 * Checks how a plane is worked on in horizontal bands. TBWStripe::Allocate derives the number of
 * bands and the size of the band images from the plane; FillBand then copies one band with its
 * overlap rows into a band image, and StoreBand or StoreBandMixed writes back the band's own rows.
 * Allocate must come first, since the band images are taken from the stripe by level number. Most
 * planes here carry their row number in the pixel values, so a misplaced row is visible.
 */
#include "base/image/BandImages.h"
#include "base/image/TBWImage.h"
#include "vcl/EOrvetica.h"

#include "AllocationGate.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

namespace ov {
namespace {

// Pixel (x, y) = 1000 y + x: the row shows in the value.
void FillRows(TBWImage& p, int32_t w, int32_t h)
{
    // Rows stay readable only while w is at most 1000. The largest value used, 999012 for 13 x
    // 1000, is still exact in a float.
    p.SetSize(w, h);
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x)
            *p.PixelPtr(x, y) = static_cast<float>(1000 * y + x);
    }
}

void FillWith(TBWImage& p, int32_t w, int32_t h, float v)
{
    p.SetSize(w, h);
    for (int32_t i = 0; i < p.Count; ++i)
        p.Data[i] = v;
}

// The plane row a band image row holds, read from its first pixel.
int32_t RowShown(const TBWImage& band, int32_t i)
{
    return static_cast<int32_t>(band.GetPixel(0, i)) / 1000;
}

// Returns the message of an EOrvetica, or an empty string when nothing was raised. Other exception
// types pass through and fail the test.
std::string ErrorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const EOrvetica& e) {
        return e.what();
    }
    return "";
}

TEST(TBWStripe, BandsOfAboutThreeHundredRowsAtLeastTwoAtMostAHundred)
{
    // The band count is the height divided by 300, rounded and held between 2 and 100. Halves go
    // to the even number: 750 gives 2.5 and 2 bands, 1050 gives 3.5 and 4 bands. Own rows are
    // rounded up, so 1000 rows in 3 bands need 334.
    const struct
    {
        int32_t height;
        int32_t bands;
        int32_t innerRows;
    } cases[] = {
        {1, 2, 1},      {100, 2, 50},   {450, 2, 225},  {750, 2, 375},     {900, 3, 300},
        {1000, 3, 334}, {1050, 4, 263}, {1049, 3, 350}, {40000, 100, 400}, {29999, 100, 300},
    };
    for (const auto& c : cases) {
        TBWImage plane;
        plane.SetSize(3, c.height);
        TBWStripe stripe;
        stripe.Allocate(2, plane, 24);
        EXPECT_EQ(stripe.BandCount(), c.bands) << c.height;
        const TBWImage* band = stripe.GetImage(1);
        ASSERT_NE(band, nullptr);
        EXPECT_EQ(band->Width, 3);
        // The margin of 24 rows lies both above and below the own rows, which makes 48.
        EXPECT_EQ(band->Height, c.innerRows + 48) << c.height;
        EXPECT_EQ(band->BandMargin, 24);
        EXPECT_EQ(band->BandInnerHeight(), c.innerRows) << c.height;
    }
}

TEST(TBWStripe, AllocatesTheFirstNLevelsOnly)
{
    TBWImage plane;
    plane.SetSize(5, 600);
    TBWStripe stripe;
    for (int32_t i = 0; i < TBWStripe::kMaxLevels; ++i)
        EXPECT_EQ(stripe.GetImage(i), nullptr);
    stripe.Allocate(5, plane, 24);
    for (int32_t i = 0; i < TBWStripe::kMaxLevels; ++i)
        EXPECT_EQ(stripe.GetImage(i) != nullptr, i < 5) << i;
    EXPECT_NE(stripe.GetImage(0), stripe.GetImage(1));
    stripe.Allocate(10, plane, 0);
    EXPECT_NE(stripe.GetImage(9), nullptr);
    // 600 rows make two bands of 300, and a margin of 0 adds nothing.
    EXPECT_EQ(stripe.GetImage(9)->Height, 300);
    stripe.Allocate(0, plane, 24);
    for (int32_t i = 0; i < TBWStripe::kMaxLevels; ++i)
        EXPECT_EQ(stripe.GetImage(i), nullptr);
    stripe.Allocate(3, plane, 24);
    stripe.Clear();
    EXPECT_EQ(stripe.GetImage(0), nullptr);
}

TEST(TBWStripe, BadLevelNumbersRaiseAndLeaveTheSlotsEmpty)
{
    TBWImage plane;
    plane.SetSize(5, 600);
    TBWStripe stripe;
    for (int32_t n : {-1, 11}) {
        // The slots are filled again before the bad call, so finding them empty shows that the
        // failed Allocate dropped the earlier images.
        stripe.Allocate(3, plane, 24);
        EXPECT_EQ(ErrorOf([&] { stripe.Allocate(n, plane, 24); }), "Allocate Levels") << n;
        for (int32_t i = 0; i < TBWStripe::kMaxLevels; ++i)
            EXPECT_EQ(stripe.GetImage(i), nullptr);
    }
    for (int32_t n : {-1, 10, 1000})
        EXPECT_EQ(ErrorOf([&] { stripe.GetImage(n); }), "GetImage Block") << n;
}

TEST(TBWStripe, CuttingAPlaneIntoBandsAndPuttingThemBackGivesThePlane)
{
    // 1000 and 751 leave a shorter last band (332 and 249 rows). With 10 the bands of 5 rows are
    // smaller than the margin, and with 1 the second band has no rows of its own.
    const int32_t heights[] = {1000, 100, 751, 10, 1};
    for (int32_t height : heights) {
        TBWImage plane;
        FillRows(plane, 13, height);
        TBWImage target;
        // No plane pixel is negative, so a row that StoreBand missed makes the comparison fail.
        FillWith(target, 13, height, -1.0f);
        TBWStripe stripe;
        stripe.Allocate(1, plane, 24);
        TBWImage& band = *stripe.GetImage(0);
        for (int32_t n = 0; n < stripe.BandCount(); ++n) {
            plane.FillBand(band, n);
            target.StoreBand(band, n);
        }
        EXPECT_TRUE(target.SameContent(plane)) << height;
    }
}

TEST(TBWStripe, BandImageRowsShowTheBandAndItsReflectedOverlap)
{
    TBWImage plane;
    FillRows(plane, 4, 1000);
    TBWStripe stripe;
    stripe.Allocate(1, plane, 24);
    TBWImage& band = *stripe.GetImage(0);
    ASSERT_EQ(band.Height, 334 + 48);

    // Image row i stands for plane row i - 24, and rows before the plane are mirrored about row 0:
    // image row 0 is -24 and shows 24, row 23 is -1 and shows 1.
    plane.FillBand(band, 0);
    EXPECT_EQ(RowShown(band, 0), 24);
    EXPECT_EQ(RowShown(band, 23), 1);
    EXPECT_EQ(RowShown(band, 24), 0);
    EXPECT_EQ(RowShown(band, 24 + 333), 333);
    EXPECT_EQ(RowShown(band, band.Height - 1), 357);
    EXPECT_EQ(band.GetPixel(3, 24), plane.GetPixel(3, 0));

    // The last band: own rows 668..999, then 998, 997, ... past the end.
    plane.FillBand(band, 2);
    // Band 2 starts at 2 * 334 = 668, so its image begins 24 rows earlier, at 644.
    EXPECT_EQ(RowShown(band, 0), 644);
    EXPECT_EQ(RowShown(band, 24), 668);
    EXPECT_EQ(RowShown(band, 24 + 331), 999);
    EXPECT_EQ(RowShown(band, 24 + 332), 998);
    EXPECT_EQ(RowShown(band, 24 + 333), 997);
}

TEST(TBWStripe, StoreBandWritesOnlyTheBandsOwnRows)
{
    TBWImage plane;
    FillWith(plane, 4, 1000, 0.0f);
    TBWStripe stripe;
    stripe.Allocate(1, plane, 24);
    TBWImage& band = *stripe.GetImage(0);
    FillWith(band, band.Width, band.Height, 5.0f);
    // Band 1 covers rows 334..667; band 2 only 668..999 although its image
    // holds 334 own rows.
    for (int32_t n : {1, 2}) {
        // The plane is wiped for each band, so rows stored by the previous one cannot hide an
        // error.
        FillWith(plane, 4, 1000, 0.0f);
        plane.StoreBand(band, n);
        const int32_t first = 334 * n;
        const int32_t last = n == 1 ? 667 : 999;
        for (int32_t y = 0; y < 1000; ++y)
            EXPECT_EQ(plane.GetPixel(2, y), y >= first && y <= last ? 5.0f : 0.0f) << n << " row " << y;
    }
    // Bands past either end store nothing.
    for (int32_t n : {3, 7, -1}) {
        FillWith(plane, 4, 1000, 0.0f);
        plane.StoreBand(band, n);
        EXPECT_EQ(plane.GetPixel(0, 0) + plane.GetPixel(0, 999), 0.0f) << n;
    }
}

TEST(TBWStripe, StoreBandMixedBlendsWithTheOtherPlane)
{
    TBWImage plane;
    FillRows(plane, 6, 100);
    TBWImage other;
    FillWith(other, 6, 100, 8.0f);
    TBWStripe stripe;
    stripe.Allocate(1, plane, 24);
    TBWImage& band = *stripe.GetImage(0);
    // 100 rows make two bands of 50, so band 1 covers rows 50 to 99.
    plane.FillBand(band, 1);
    // The result is other + (band - other) * t: 1 gives the band, 0 the other plane, and 0.25
    // gives 8 + 51994 * 0.25 = 13006.5.
    const struct
    {
        float t;
        float expectedAt52; // pixel (2, 52) = 52002 mixed with 8
    } cases[] = {{1.0f, 52002.0f}, {0.0f, 8.0f}, {0.25f, 8.0f + (52002.0f - 8.0f) * 0.25f}};
    for (const auto& c : cases) {
        TBWImage target;
        FillWith(target, 6, 100, -1.0f);
        target.StoreBandMixed(band, 1, other, c.t);
        EXPECT_FLOAT_EQ(target.GetPixel(2, 52), c.expectedAt52) << c.t;
        // Row 49 belongs to band 0 and must keep its old value, while row 99 is the last one
        // written.
        EXPECT_EQ(target.GetPixel(2, 49), -1.0f);
        EXPECT_NE(target.GetPixel(2, 99), -1.0f);
    }
    // The other plane may be the target itself.
    TBWImage target;
    FillWith(target, 6, 100, 8.0f);
    target.StoreBandMixed(band, 1, target, 0.5f);
    EXPECT_FLOAT_EQ(target.GetPixel(0, 60), (60000.0f + 8.0f) / 2.0f);
    // Another size of Other: nothing.
    TBWImage small;
    FillWith(small, 6, 99, 8.0f);
    FillWith(target, 6, 100, -1.0f);
    target.StoreBandMixed(band, 1, small, 0.5f);
    EXPECT_EQ(target.GetPixel(0, 60), -1.0f);
}

TEST(TBWStripe, BandsOfAnotherWidthOrWithoutStorageMoveNothing)
{
    TBWImage plane;
    FillRows(plane, 6, 100);
    TBWImage band;
    // The height of 98 is right for this plane (50 + 48), so the width of 5 instead of 6 is the
    // sole mismatch.
    FillWith(band, 5, 98, -1.0f);
    band.BandMargin = 24;
    plane.FillBand(band, 0);
    EXPECT_EQ(band.GetPixel(0, 0), -1.0f);
    plane.StoreBand(band, 0);
    EXPECT_EQ(plane.GetPixel(0, 0), 0.0f);

    TBWStripe stripe;
    {
        // Every block request refused: the band image has no storage.
        test::AllocationGate gate(0, 0);
        stripe.Allocate(1, plane, 24);
    }
    // The slot still holds an image object, so callers have to ask IsAllocated and not just
    // compare with null. The gate ended with its block and no longer affects requests here.
    TBWImage& empty = *stripe.GetImage(0);
    EXPECT_FALSE(empty.IsAllocated());
    plane.FillBand(empty, 0);
    plane.StoreBand(empty, 0);
    EXPECT_EQ(plane.GetPixel(1, 1), 1001.0f);
}

} // namespace
} // namespace ov
