// Mosaics by offsets (placement, clipping, ramps) and by coordinates
// (canvas extent from two solutions, joining, feathering, threads).

#include "imaging/Mosaic.h"
#include "base/image/TAImage.h"
#include "core/base/wcs/WcsTestHeaders.h"
#include "core/imaging/ImagingTestSupport.h"
#include "vcl/EOrvetica.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>

namespace ov::test::mosaic_test {

// A positive, smooth picture (every pixel counts as data).
void PaintMosaicPlane(TBWImage& p, double phase)
{
    // The sine product stays within 300 either way, so no value falls below 500 and none can be 0,
    // the value the mixing tests use for an empty pixel.
    PaintPlane(p, [phase](int32_t x, int32_t y) {
        return 800.0 + 300.0 * std::sin(x * 0.07 + phase) * std::cos(y * 0.05) + x;
    });
}

// Two mono pictures of 200 x 100 with different phases, so a pixel taken from the wrong one shows.
// With the second placed at x = 100, canvas columns 0 to 99 show the first alone, 100 to 199 both,
// 200 to 299 the second alone.
class MosaicByOffsets : public ::testing::Test
{
protected:
    void SetUp() override
    {
        a_.Resize(200, 100, false);
        b_.Resize(200, 100, false);
        PaintMosaicPlane(*a_.Main, 0.0);
        PaintMosaicPlane(*b_.Main, 1.0);
        canvas_.Resize(300, 100, false);
    }
    float A(int32_t x, int32_t y) const { return a_.Main->GetPixel(x, y); }
    float B(int32_t x, int32_t y) const { return b_.Main->GetPixel(x, y); }
    float Canvas(int32_t x, int32_t y) const { return canvas_.Main->GetPixel(x, y); }
    TAImage a_, b_, canvas_;
    TBWImage rampX_, rampY_;
};

TEST_F(MosaicByOffsets, BoundsHoldBothImages)
{
    int32_t w = 0, h = 0;
    // The size per axis is the larger of offset plus image size: max(100 + 200, 0 + 200) = 300
    // here, and max(30 + 100, 0 + 100) = 130 for the second height.
    MosaicBounds(a_, b_, 100, 0, 0, 0, w, h);
    EXPECT_EQ(w, 300);
    EXPECT_EQ(h, 100);
    MosaicBounds(a_, b_, 0, 30, 50, 0, w, h);
    EXPECT_EQ(w, 250);
    EXPECT_EQ(h, 130);
}

TEST_F(MosaicByOffsets, RampsRiseAndFall)
{
    MosaicMakeRamps(b_, rampX_, rampY_, 4, 0);
    EXPECT_EQ(rampX_.Width, 200);
    EXPECT_EQ(rampX_.Height, 4);
    // The row ramp lies on its side: its width is the image's height, and the weight of row y is
    // read at (y, 0).
    EXPECT_EQ(rampY_.Width, 100);
    const float rising[] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 1.0f};
    for (int32_t i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(rampX_.GetPixel(i, 0), rising[i]) << i;
        EXPECT_FLOAT_EQ(rampX_.GetPixel(199 - i, 0), rising[i]) << i;
    }
    // A fade of 0: the single first column gets "from", 0; the last 1 -> 0.
    EXPECT_EQ(rampY_.GetPixel(0, 0), 0.0f);
    EXPECT_EQ(rampY_.GetPixel(1, 0), 1.0f);
    EXPECT_EQ(rampY_.GetPixel(99, 0), 1.0f);
}

TEST_F(MosaicByOffsets, SecondImageFadesIntoTheFirst)
{
    MosaicMakeRamps(b_, rampX_, rampY_, 20, 10);
    // Gain 2 and offset 5 apply to the second image alone, so A's pixels must come through
    // unchanged.
    MixMosaic(canvas_, a_, b_, rampX_, rampY_, 0, 0, 100, 0, 2.0, 5.0);
    for (const int32_t y : {0, 5, 50, 99}) {
        EXPECT_EQ(Canvas(37, y), A(37, y));
        EXPECT_EQ(Canvas(99, y), A(99, y));
        // Only the second image: its values fully, whatever its ramps.
        EXPECT_FLOAT_EQ(Canvas(250, y), B(150, y) * 2.0f + 5.0f) << y;
        // B's last column has ramp weight 0, yet nothing lies beneath it, so it shows in full
        // instead of fading to zero.
        EXPECT_FLOAT_EQ(Canvas(299, y), B(199, y) * 2.0f + 5.0f) << y;
        for (const int32_t x : {100, 105, 130, 199}) {
            // The two ramps multiply: at (105, 5) the weight is 5 / 20 * 5 / 10 = 0.125, so the
            // canvas is seven eighths A.
            const double w = rampX_.GetPixel(x - 100, 0) * rampY_.GetPixel(y, 0);
            const double v = B(x - 100, y) * 2.0 + 5.0;
            EXPECT_NEAR(Canvas(x, y), A(x, y) * (1.0 - w) + v * w, 1e-3) << x << " " << y;
        }
    }
    // The middle of the overlap takes the second image fully.
    EXPECT_FLOAT_EQ(Canvas(150, 50), B(50, 50) * 2.0f + 5.0f);
}

TEST_F(MosaicByOffsets, FadesOfZeroKeepTheFirstImageOnTheFirstColumnAndRow)
{
    MosaicMakeRamps(b_, rampX_, rampY_, 0, 0);
    MixMosaic(canvas_, a_, b_, rampX_, rampY_, 0, 0, 100, 0, 1.0, 0.0);
    // The ramp entry for B's column 0 is 0, so A stays here even without a fade; (150, 0) is the
    // same case for row 0.
    EXPECT_EQ(Canvas(100, 40), A(100, 40));
    EXPECT_EQ(Canvas(150, 0), A(150, 0));
    EXPECT_EQ(Canvas(150, 40), B(50, 40));
}

TEST_F(MosaicByOffsets, ClippedAndRefusedPlacements)
{
    MosaicMakeRamps(b_, rampX_, rampY_, 10, 10);
    TBWImage& c = *canvas_.Main;
    // Placed at x = -50: its first 50 columns are lost.
    c.Fill(0.0f);
    // Column x of the tile lands on x - 50, so 50 goes to 0 and 199 to 149. The canvas is empty,
    // so the weight 0 at the tile's last column does not dim it.
    c.MosaicPlace(*b_.Main, rampX_, rampY_, -50, 0, 1.0, 0.0, false);
    EXPECT_EQ(Canvas(0, 30), B(50, 30));
    EXPECT_EQ(Canvas(149, 30), B(199, 30));
    EXPECT_EQ(Canvas(150, 30), 0.0f);
    // Beyond the canvas, or a canvas lower than the tile: nothing.
    c.Fill(0.0f);
    // Both offsets are the first to miss: 300 is one past the last canvas column, and at -200 the
    // tile's last column lands on -1.
    c.MosaicPlace(*b_.Main, rampX_, rampY_, 300, 0, 1.0, 0.0, false);
    c.MosaicPlace(*b_.Main, rampX_, rampY_, -200, 0, 1.0, 0.0, false);
    TBWImage low;
    // One row short of the tile's 100: the placement is refused whole, not cut to the rows that
    // would fit.
    low.SetSize(300, 99);
    low.Fill(0.0f);
    low.MosaicPlace(*b_.Main, rampX_, rampY_, 0, 0, 1.0, 0.0, false);
    for (const TBWImage* p : {&c, &low})
        for (int32_t i = 0; i < p->Count; ++i)
            ASSERT_EQ(p->Data[i], 0.0f);
}

TEST_F(MosaicByOffsets, EmptyPixelOfTheFirstImageTakesTheSecondAlone)
{
    *a_.Main->PixelPtr(150, 50) = 0.0f;
    // At B's (50, 50) the weight is 50 / 80 = 0.625, as row 50 is past the fade of 40. Mixing by
    // it with the empty 0 would leave 62.5% of the value; the test wants all of it.
    MosaicMakeRamps(b_, rampX_, rampY_, 80, 40);
    MixMosaic(canvas_, a_, b_, rampX_, rampY_, 0, 0, 100, 0, 1.5, 0.0);
    EXPECT_FLOAT_EQ(Canvas(150, 50), B(50, 50) * 1.5f);
}

TEST_F(MosaicByOffsets, ColourCanvasMixesEveryPlane)
{
    TAImage a, b, canvas;
    a.Resize(200, 100, true);
    b.Resize(200, 100, true);
    FillRandom(a, 1);
    FillRandom(b, 2);
    canvas.Resize(300, 100, true);
    MosaicMakeRamps(b, rampX_, rampY_, 20, 20);
    MixMosaic(canvas, a, b, rampX_, rampY_, 0, 0, 100, 0, 1.0, 0.0);
    // Column 10 is left of B and column 250 right of A, so these two reads must give plain copies
    // of one source.
    EXPECT_EQ(canvas.Red->GetPixel(10, 10), a.Red->GetPixel(10, 10));
    EXPECT_EQ(canvas.Blue->GetPixel(250, 10), b.Blue->GetPixel(150, 10));
}

// Per axis the weight is the distance to the nearer edge over the fade, at most 1, and the two
// axes multiply: (5, 2) gives 0.5 * 0.2 = 0.1. A pixel on or outside the edge still gets 1e-6, not
// 0.
TEST(MosaicFeather, WeightsByDistanceToTheNearerEdge)
{
    struct TCase
    {
        int32_t Px, Py;
        double Expected;
    };
    const TCase cases[] = {
        {50, 40, 1.0},     // far from every edge
        {5, 40, 0.5},      // 5 of a fade of 10
        {95, 40, 0.4},     // 100 - 95 - 1 = 4
        {5, 2, 0.5 * 0.2}, // both axes
        {0, 40, 1e-6},     // on the edge: the floor
        {-3, 40, 1e-6},    // outside counts as 0
    };
    for (const TCase& c : cases)
        EXPECT_NEAR(FeatherWeight(100, 80, c.Px, c.Py, 10, 10, 0.1, 0.1), c.Expected, 1e-12)
            << c.Px << " " << c.Py;
}

TEST(MosaicFeather, BilinearColourReadIsZeroOffTheInnerCells)
{
    TAImage image;
    image.Resize(10, 8, true);
    FillRandom(image, 6);
    const TAImage::TRgb inside = image.GetBilinearRGB(3.25, 4.5);
    EXPECT_NEAR(inside.G, image.Main->GetBilinear(3.25f, 4.5f), 1e-4);
    EXPECT_NEAR(inside.R, image.Red->GetBilinear(3.25f, 4.5f), 1e-4);
    EXPECT_NEAR(inside.B, image.Blue->GetBilinear(3.25f, 4.5f), 1e-4);
    // These points need a neighbour outside the 10 x 8 grid: column -1, column 10 and row 8. The
    // read gives 0 instead of using the neighbours that do exist.
    for (const auto& [x, y] : {std::pair{-0.6, 3.0}, std::pair{9.5, 3.0}, std::pair{2.0, 7.6}}) {
        const TAImage::TRgb v = image.GetBilinearRGB(x, y);
        EXPECT_EQ(v.G, 0.0f);
        EXPECT_EQ(v.R, 0.0f);
    }
    TAImage mono;
    mono.Resize(10, 8, false);
    FillRandom(*mono.Main, 7);
    // Whole coordinates give the pixel itself, exactly. A mono image answers in G alone; its value
    // is not spread to R and B.
    const TAImage::TRgb m = mono.GetBilinearRGB(3.0, 4.0);
    EXPECT_EQ(m.G, mono.Main->GetPixel(3, 4));
    EXPECT_EQ(m.R, 0.0f);
    EXPECT_EQ(m.B, 0.0f);
}

class MosaicByCoordinates : public ::testing::Test
{
protected:
    // A (100 x 80) and B, the same sky shifted by (20, 10): B(x, y) = A(x + 20, y + 10).
    void SetUp() override
    {
        a_.Resize(100, 80, false);
        PaintMosaicPlane(*a_.Main, 0.0);
        a_.HasWcs = true;
        a_.Wcs.InitDefault(100, 80);
        b_.Resize(100, 80, false);
        PaintPlane(*b_.Main, [this](int32_t x, int32_t y) {
            return x + 20 < 100 && y + 10 < 80 ? a_.Main->GetPixel(x + 20, y + 10) : 900.0f;
        });
        b_.HasWcs = true;
        b_.Wcs = a_.Wcs;
        // The sky point at A's x sits at x - 20 in B, so the reference pixel moves by the same
        // amount.
        b_.Wcs.CRPIX1 -= 20;
        b_.Wcs.CRPIX2 -= 10;
    }
    void MakeCanvas(TAImage& canvas, int32_t& ox, int32_t& oy)
    {
        int32_t w = 0, h = 0;
        // ox and oy tell how far A's origin moves on the canvas; shifting the reference pixel by
        // them puts A's pixel (x, y) at (x + ox, y + oy).
        a_.MosaicExtent(b_, w, h, ox, oy);
        canvas.Resize(w, h, false);
        canvas.HasWcs = true;
        canvas.Wcs = a_.Wcs;
        canvas.Wcs.CRPIX1 += ox;
        canvas.Wcs.CRPIX2 += oy;
    }
    TAImage a_, b_;
};

TEST_F(MosaicByCoordinates, ExtentHoldsBothFramesWithBothEnds)
{
    int32_t w = 0, h = 0, ox = 0, oy = 0;
    a_.MosaicExtent(a_, w, h, ox, oy);
    EXPECT_EQ(w, 100);
    EXPECT_EQ(h, 80);
    EXPECT_EQ(ox, 0);
    EXPECT_EQ(oy, 0);
    b_.MosaicExtent(a_, w, h, ox, oy);
    // In B's pixels A starts at (-20, -10), so the columns run from -20 to 99, 120 with both ends
    // counted, and B's own origin moves to (20, 10).
    EXPECT_EQ(w, 120);
    EXPECT_EQ(h, 90);
    EXPECT_EQ(ox, 20);
    EXPECT_EQ(oy, 10);
}

TEST_F(MosaicByCoordinates, ExtentOfAPublishedHeaderAndAMovedCopy)
{
    TAImage ref, other;
    ref.Header = HeaderOfCards(FixtureCards("1904-66_TAN.hdr"));
    ref.ReadAstrometry();
    ASSERT_TRUE(ref.HasWcs);
    ref.Resize(192, 192, false);
    other.Resize(192, 192, false);
    other.HasWcs = true;
    other.Wcs = ref.Wcs;
    other.Wcs.CRPIX1 += 30;
    other.Wcs.CRPIX2 += 12;
    int32_t w = 0, h = 0, ox = 0, oy = 0;
    ref.MosaicExtent(other, w, h, ox, oy);
    // The moved reference pixel puts the copy 30 columns and 12 rows before ref: 192 + 30 = 222
    // and 192 + 12 = 204.
    EXPECT_EQ(w, 222);
    EXPECT_EQ(h, 204);
    EXPECT_EQ(ox, 30);
    EXPECT_EQ(oy, 12);
}

TEST_F(MosaicByCoordinates, ShiftedCopiesJoinIntoTheImage)
{
    TAImage canvas;
    int32_t ox = 0, oy = 0;
    MakeCanvas(canvas, ox, oy);
    const std::array<const TAImage*, 2> images{&a_, &b_};
    const std::array<double, 2> gains{1.0, 1.0}, offsets{0.0, 0.0};
    MixMosaicCoord(canvas, images, gains, offsets, 2, 0, 0);
    // Where both cover (and where A alone does) the canvas shows A.
    for (const auto& [x, y] : {std::pair{30, 20}, std::pair{70, 50}, std::pair{90, 60}, std::pair{5, 70}})
        EXPECT_NEAR(canvas.Main->GetPixel(x + ox, y + oy), a_.Main->GetPixel(x, y), 0.05) << x << " " << y;
    // B alone beyond A's last column and row; nothing in the corner neither covers.
    EXPECT_EQ(canvas.Width(), 120);
    EXPECT_EQ(canvas.Height(), 90);
    // B's (90, 75) would be A's (110, 85), outside A, so this is the flat 900 that B was painted
    // with there.
    EXPECT_NEAR(canvas.Main->GetPixel(110, 85), b_.Main->GetPixel(90, 75), 0.05);
    // Column 119 is past A's last, 99, and row 0 is above B's first, 10.
    EXPECT_EQ(canvas.Main->GetPixel(canvas.Width() - 1, 0), 0.0f);
}

TEST_F(MosaicByCoordinates, FeatherAndThreadsGiveTheSameCanvas)
{
    TAImage one, many;
    int32_t ox = 0, oy = 0;
    MakeCanvas(one, ox, oy);
    MakeCanvas(many, ox, oy);
    // A hole in A (with its neighbours, which a read a hair off the pixel
    // touches): B alone there.
    for (int32_t y = 29; y <= 31; ++y)
        for (int32_t x = 39; x <= 41; ++x)
            *a_.Main->PixelPtr(x, y) = 0.0f;
    // The hole is cut after SetUp copied A's pixels into B, so B still has the picture there.
    const std::array<const TAImage*, 2> images{&a_, &b_};
    const std::array<double, 2> gains{1.0, 2.0}, offsets{0.0, -3.0};
    {
        const TThreadsGuard threads(false);
        MixMosaicCoord(one, images, gains, offsets, 2, 8, 8);
    }
    const TThreadsGuard threads(true);
    MixMosaicCoord(many, images, gains, offsets, 2, 8, 8);
    EXPECT_TRUE(SamePixels(one, many));
    // A's pixel (40, 30) is B's (20, 20).
    EXPECT_NEAR(many.Main->GetPixel(40 + ox, 30 + oy), b_.Main->GetPixel(20, 20) * 2.0 - 3.0, 0.05);
}

TEST_F(MosaicByCoordinates, OnlyTwoImagesAreJoined)
{
    TAImage canvas;
    int32_t ox = 0, oy = 0;
    MakeCanvas(canvas, ox, oy);
    // The 7 shows whether anything was written before the refusal.
    canvas.Main->Fill(7.0f);
    // The third entry is a valid image, so the count alone is what gets refused.
    const std::array<const TAImage*, 3> images{&a_, &b_, &a_};
    const std::array<double, 3> gains{1, 1, 1}, offsets{0, 0, 0};
    try {
        MixMosaicCoord(canvas, images, gains, offsets, 3, 0, 0);
        FAIL() << "three images were joined";
    } catch (const EOrvetica& e) {
        EXPECT_STREQ(e.what(), "Mosaic <> 2");
    }
    for (int32_t i = 0; i < canvas.Main->Count; ++i)
        ASSERT_EQ(canvas.Main->Data[i], 7.0f);
}

} // namespace ov::test::mosaic_test
