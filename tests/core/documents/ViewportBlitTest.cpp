/*
 * Checks BlitZoomed against independent arithmetic: nearest sampling against TViewport's own
 * coordinate mapping, area averages against means summed here, and clipping against a marker
 * colour. A test fills a bitmap with numbered or random pixels, blits it into a TScreen prefilled
 * with the marker and reads the result back. Scales are in 960ths, so 960 is 1:1. Target rows and
 * source offsets run from the top, while Pixels32FromBottom counts rows from the bottom, so
 * expectations that use it have to flip the row.
 */
#include "documents/view/ViewportBlit.h"
#include "documents/view/TViewport.h"
#include "platform/Clock.h"
#include "vcl/TBitmap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

using namespace ov;

namespace {

// The 32-bit bitmaps below keep their top byte zero and the averages get 0xFF there, so no painted
// pixel can equal this marker.
constexpr uint32_t kUntouched = 0xDEADBEEF;

// A bitmap whose pixels all differ: image column x, image row y (from the
// bottom) in the low and middle bytes, random bits above.
vcl::TBitmap NumberedBitmap(int32_t w, int32_t h)
{
    // Twelve bits per coordinate keep the values distinct up to 4096 by 4096 pixels; column 3 of
    // row 2 becomes 0x2003.
    vcl::TBitmap bitmap(w, h, vcl::TPixelFormat::pf32bit);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            bitmap.Pixels32FromBottom(y)[x] = static_cast<uint32_t>((x & 0xFFF) | (y & 0xFFF) << 12);
    return bitmap;
}

vcl::TBitmap RandomBlitBitmap(int32_t w, int32_t h, uint32_t seed)
{
    vcl::TBitmap bitmap(w, h, vcl::TPixelFormat::pf32bit);
    // The fixed seed gives the same pixels in each run, so a wrong mean can be reproduced.
    std::mt19937 random(seed);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            bitmap.Pixels32FromBottom(y)[x] = random() & 0x00FFFFFFu;
    return bitmap;
}

// Target points into the buffer of Pixels, so Pixels must not be resized while the screen is in
// use, and a copied screen would still draw into the original's buffer.
struct TScreen
{
    TScreen(int32_t w, int32_t h) : Pixels(static_cast<size_t>(w) * h, kUntouched)
    {
        Target.Pixels = Pixels.data();
        Target.Stride = w;
        Target.Width = w;
        Target.Height = h;
    }
    uint32_t At(int32_t x, int32_t y) const { return Pixels[static_cast<size_t>(y) * Target.Stride + x]; }

    std::vector<uint32_t> Pixels;
    TBlitTarget Target;
};

class ViewportBlit : public ::testing::Test
{
protected:
    // The clock is a member of the fixture, so TearDown has to withdraw the pointer before the
    // member is destroyed.
    void SetUp() override { platform::SetClock(&clock_); }
    void TearDown() override { platform::SetClock(nullptr); }
    platform::TManualClock clock_{1000};
};

TEST_F(ViewportBlit, EveryScreenPixelShowsThePixelScreenToImageNames)
{
    const vcl::TBitmap bitmap = NumberedBitmap(1500, 1100);
    for (const int32_t index : {-942, -700, -480, -1, 0, 1, 2, 5, 10}) {
        TViewport view;
        view.ClientWidth = 520;
        view.ClientHeight = 400;
        view.SetImageSizeAndZoom(1500, 1100, index);
        // Scrolling comes before the offsets are read for the blit, so that ScreenToImage and
        // BlitZoomed work from the same position.
        view.ScrollToImagePos(333, 271, true, false);
        TScreen screen(view.PBoxWidth, view.PBoxHeight);
        BlitZoomed(bitmap, view.OffsetX, view.OffsetY, view.Scale(), TBlitSampling::Nearest, screen.Target, 0,
                   0, view.PBoxWidth, view.PBoxHeight);
        // Mismatches are counted, which gives one failure per zoom index instead of one per pixel.
        int32_t wrong = 0;
        for (int32_t y = 0; y < view.PBoxHeight; ++y)
            for (int32_t x = 0; x < view.PBoxWidth; ++x) {
                const TPoint p = view.ScreenToImage(x, y);
                if (screen.At(x, y) != bitmap.Pixels32FromBottom(p.y)[p.x]) ++wrong;
            }
        EXPECT_EQ(wrong, 0) << "zoom index " << index;
    }
}

// The mean of the box of bitmap pixels, per byte, in exact arithmetic.
uint32_t BoxMean(const vcl::TBitmap& bitmap, int32_t c0, int32_t c1, int32_t topRow0, int32_t topRow1,
                 int byte)
{
    // The sums are whole numbers small enough for a double to hold exactly. The box must not be
    // empty, or the division has a zero divisor; the caller skips boxes that start past an edge.
    double sum = 0;
    for (int32_t r = topRow0; r < topRow1; ++r)
        for (int32_t c = c0; c < c1; ++c)
            sum += bitmap.ScanLine(r)[4 * c + byte];
    return static_cast<uint32_t>(std::lround(sum / ((c1 - c0) * (topRow1 - topRow0))));
}

void ExpectAreaAverage(const vcl::TBitmap& bitmap, int32_t srcX, int32_t srcTop, int32_t scale, int32_t w,
                       int32_t h)
{
    TScreen screen(w, h);
    screen.Target.OrMask = 0xFF000000u;
    BlitZoomed(bitmap, srcX, srcTop, scale, TBlitSampling::AreaAverage, screen.Target, 0, 0, w, h);
    int32_t off = 0;
    for (int32_t j = 0; j < h; ++j)
        for (int32_t i = 0; i < w; ++i) {
            // Multiplying before dividing spreads the fraction over the boxes. At scale 313 box 0
            // covers columns 0 to 2, but box 14 runs from 13440 / 313 = 42 up to 15 * 960 / 313 =
            // 46, four columns.
            const int32_t c0 = srcX + i * 960 / scale;
            const int32_t c1 = std::min(srcX + (i + 1) * 960 / scale, bitmap.Width());
            const int32_t r0 = srcTop + j * 960 / scale;
            const int32_t r1 = std::min(srcTop + (j + 1) * 960 / scale, bitmap.Height());
            const uint32_t pixel = screen.At(i, j);
            if (c0 >= bitmap.Width() || r0 >= bitmap.Height()) {
                EXPECT_EQ(pixel, kUntouched);
                continue;
            }
            // The source has zero in this byte, so 0xFF proves that OrMask was applied.
            ASSERT_EQ(pixel >> 24, 0xFFu);
            for (int byte = 0; byte < 3; ++byte) {
                const int32_t got = static_cast<int32_t>(pixel >> (8 * byte) & 0xFF);
                // Exact halves may round either way.
                if (std::abs(got - static_cast<int32_t>(BoxMean(bitmap, c0, c1, r0, r1, byte))) > 1) ++off;
            }
        }
    EXPECT_EQ(off, 0) << "scale " << scale;
}

// The scales give boxes of exactly 2, of 3 or 4, and of 53 or 54 pixels a side. In the last call
// boxes are 3 wide: box 300 starts at column 900 and keeps one column of the 901, and box 301
// would start at 903, so it stays untouched.
TEST_F(ViewportBlit, ZoomedOutAreaAveragesAreTheMeansOfTheirBoxes)
{
    const vcl::TBitmap bitmap = RandomBlitBitmap(901, 613, 7);
    ExpectAreaAverage(bitmap, 5, 9, 480, 300, 200);
    ExpectAreaAverage(bitmap, 0, 0, 313, 290, 199);
    ExpectAreaAverage(bitmap, 100, 3, 18, 14, 10);
    // Boxes at the bitmap's far edges are cut off; beyond them nothing.
    ExpectAreaAverage(bitmap, 0, 0, 320, 302, 206);
}

TEST_F(ViewportBlit, LargeAveragesShareTheRowsOutAndGiveTheSameMeans)
{
    const vcl::TBitmap bitmap = RandomBlitBitmap(2600, 2200, 11);
    // Boxes are 4 by 4 and end at column 2577 and row 2183, inside the bitmap, so no box is cut
    // off here.
    ExpectAreaAverage(bitmap, 17, 23, 240, 640, 540);
}

TEST_F(ViewportBlit, ZoomedInAnAreaAverageIsTheNearestPixel)
{
    const vcl::TBitmap bitmap = NumberedBitmap(50, 40);
    TScreen near(120, 90);
    TScreen area(120, 90);
    BlitZoomed(bitmap, 3, 4, 2880, TBlitSampling::Nearest, near.Target, 0, 0, 120, 90);
    BlitZoomed(bitmap, 3, 4, 2880, TBlitSampling::AreaAverage, area.Target, 0, 0, 120, 90);
    EXPECT_EQ(near.Pixels, area.Pixels);
    EXPECT_EQ(near.At(0, 0), bitmap.Pixels32FromBottom(40 - 1 - 4)[3]);
    // At 300 % target column 5 is 5 / 3 = 1 source column past the start at 3, and target row 2
    // still shows the first source row, row 4 from the top.
    EXPECT_EQ(near.At(5, 2), bitmap.Pixels32FromBottom(40 - 1 - 4)[4]);
}

TEST_F(ViewportBlit, PixelsOutsideTheTargetOrTheBitmapAreLeftAlone)
{
    const vcl::TBitmap bitmap = NumberedBitmap(20, 10);
    for (const TBlitSampling sampling : {TBlitSampling::Nearest, TBlitSampling::AreaAverage}) {
        TScreen screen(30, 30);
        // Placed at (-5, 2): columns 0..4 of the rectangle fall off the
        // target; 1:1 the bitmap ends after 20 columns and 10 rows.
        BlitZoomed(bitmap, -3, 0, 960, sampling, screen.Target, -5, 2, 40, 40);
        for (int32_t y = 0; y < 30; ++y)
            for (int32_t x = 0; x < 30; ++x) {
                // The rectangle starts at -5 and shows source column -3 there, so target column 0
                // shows column 2 and target column 17 shows the last one, 19.
                const int32_t column = x + 5 - 3;
                const int32_t row = y - 2;
                const bool inside = column >= 0 && column < 20 && row >= 0 && row < 10;
                if (inside)
                    EXPECT_EQ(screen.At(x, y), bitmap.Pixels32FromBottom(9 - row)[column]) << x << "," << y;
                else
                    EXPECT_EQ(screen.At(x, y), kUntouched) << x << "," << y;
            }
    }
    // Three blits share one screen and must paint nothing: a source start past the right edge, a
    // 24-bit bitmap and a scale of zero.
    TScreen screen(10, 10);
    BlitZoomed(bitmap, 1000, 0, 480, TBlitSampling::AreaAverage, screen.Target, 0, 0, 10, 10);
    BlitZoomed(vcl::TBitmap(5, 5, vcl::TPixelFormat::pf24bit), 0, 0, 960, TBlitSampling::Nearest,
               screen.Target, 0, 0, 10, 10);
    BlitZoomed(bitmap, 0, 0, 0, TBlitSampling::Nearest, screen.Target, 0, 0, 10, 10);
    EXPECT_EQ(screen.Pixels, std::vector<uint32_t>(100, kUntouched));
}

} // namespace
