/*
 * Tests the polyline batch and the small bitmap routines on tiny inputs whose results can be
 * worked out by hand. The batch tests put a recording target behind TPolyDrawer and read back
 * which entries reached it and when. The bitmap tests fill a bitmap, call one routine and compare
 * single pixels. Two row orders are in play: ScanLine counts from the top, while the FromBottom
 * calls and TBitmap32View count from the bottom.
 */
#include "ui/LibBitmap.h"
#include "documents/drawing/TPolyDrawer.h"
#include "vcl/BitmapDraw.h"
#include "vcl/EOrvetica.h"
#include "vcl/SystemColors.h"
#include "vcl/TBitmap.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace ov;

namespace {

struct TRecordedCall
{
    std::vector<TPoint> Points;
    std::vector<uint8_t> Types;
};

// Copies both arrays on each call, so a recorded call stays intact when the batch is reset and
// filled again.
class TRecordingTarget : public IPolyDrawTarget
{
public:
    void PolyDraw(const TPoint* points, const uint8_t* types, int32_t count) override
    {
        Calls.push_back(
            {std::vector<TPoint>(points, points + count), std::vector<uint8_t>(types, types + count)});
    }
    std::vector<TRecordedCall> Calls;
};

TEST(PolyDrawer, ASegmentThatContinuesTheLastNeedsNoMoveTo)
{
    TRecordingTarget target;
    TPolyDrawer batch(target);
    // Entries are counted, not segments: a move and a line for the first segment, one line for the
    // second because it starts where the first ended, and two for the third, so 2 + 1 + 2 = 5.
    batch.AddSegment(0, 0, 5, 5);
    batch.AddSegment(5, 5, 9, 2);
    batch.AddSegment(1, 1, 2, 2);
    EXPECT_TRUE(target.Calls.empty());
    batch.Flush();
    ASSERT_EQ(target.Calls.size(), 1u);
    const TRecordedCall& call = target.Calls[0];
    ASSERT_EQ(call.Points.size(), 5u);
    EXPECT_EQ(call.Types, (std::vector<uint8_t>{PT_MOVETO, PT_LINETO, PT_LINETO, PT_MOVETO, PT_LINETO}));
    EXPECT_EQ(call.Points[2].x, 9);
    EXPECT_EQ(call.Points[2].y, 2);
    // Flush keeps the entries; the caller resets.
    EXPECT_EQ(batch.Count(), 5);
    batch.FlushAndReset();
    EXPECT_EQ(batch.Count(), 0);
    // The batch is empty here and Flush must not call the target; the two recorded calls are the
    // first Flush and FlushAndReset.
    batch.Flush();
    EXPECT_EQ(target.Calls.size(), 2u);
}

TEST(PolyDrawer, AFullBatchFlushesItself)
{
    TRecordingTarget target;
    TPolyDrawer batch(target);
    // Each vertical segment starts away from the end of the one before, so each costs two entries:
    // 510 x 2 = 1020.
    for (int32_t i = 0; i < 510; ++i)
        batch.AddSegment(i, 0, i, 10);
    EXPECT_EQ(batch.Count(), 1020);
    EXPECT_TRUE(target.Calls.empty());
    // Two more entries make 1022. The batch draws them together with the rest and resets itself,
    // so the limit is tested after adding and no segment is split between two calls.
    batch.AddSegment(600, 0, 600, 10);
    ASSERT_EQ(target.Calls.size(), 1u);
    EXPECT_EQ(target.Calls[0].Points.size(), 1022u);
    EXPECT_EQ(batch.Count(), 0);
    // A continuing segment adds one entry: 1021 is not yet too many.
    for (int32_t i = 0; i < 1020; ++i)
        batch.AddSegment(i, 0, i + 1, 0);
    EXPECT_EQ(batch.Count(), 1021);
    EXPECT_EQ(target.Calls.size(), 1u);
    // The first segment of the run took two entries and the other 1019 one each, which gives 1021;
    // this one is the 1022nd entry and triggers the second call.
    batch.AddSegment(1020, 0, 1021, 0);
    EXPECT_EQ(target.Calls.size(), 2u);
    EXPECT_EQ(batch.Count(), 0);
}

// The standard fixes the output of mt19937, so a seed gives the same pixels on each run and a
// failure can be repeated.
vcl::TBitmap RandomBitmap(int32_t w, int32_t h, vcl::TPixelFormat format, uint32_t seed)
{
    vcl::TBitmap bitmap(w, h, format);
    std::mt19937 random(seed);
    for (int32_t row = 0; row < h; ++row)
        for (int32_t i = 0; i < w * bitmap.BytesPerPixel(); ++i)
            bitmap.ScanLine(row)[i] = static_cast<uint8_t>(random());
    return bitmap;
}

// Rounds halves up: 1 and 2 give (1 + 2 + 1) >> 1 = 2. The sum is an int, so 255 and 255 do not
// overflow.
uint8_t Avg(uint8_t a, uint8_t b)
{
    return static_cast<uint8_t>((a + b + 1) >> 1);
}

// The factor 4 makes this valid for 32-bit bitmaps only.
uint8_t ByteAt(const vcl::TBitmap& b, int32_t x, int32_t yFromBottom, int byte)
{
    return b.RowFromBottom(yFromBottom)[4 * x + byte];
}

TEST(HalveBitmap32, EachByteIsTheAverageOfTheAveragesOfItsPairs)
{
    // Odd sizes lose their last column and top row: 19 x 7 becomes 9 x 3, and source column 18 and
    // row 6 from the bottom are not read.
    for (const auto& [w, h] : std::vector<std::pair<int32_t, int32_t>>{{2, 2}, {19, 7}, {64, 33}, {3, 3}}) {
        const vcl::TBitmap source = RandomBitmap(w, h, vcl::TPixelFormat::pf32bit, static_cast<uint32_t>(w));
        vcl::TBitmap target(w / 2, h / 2, vcl::TPixelFormat::pf32bit);
        HalveBitmap32(target, source);
        for (int32_t y = 0; y < h / 2; ++y)
            for (int32_t x = 0; x < w / 2; ++x)
                for (int byte = 0; byte < 4; ++byte) {
                    // Averaging in two steps is not the same as averaging four bytes at once. For
                    // 0, 1 above and 0, 0 below the steps give 1, 0 and then 1, while one rounded
                    // average of the four gives 0.
                    const uint8_t upper = Avg(ByteAt(source, 2 * x, 2 * y + 1, byte),
                                              ByteAt(source, 2 * x + 1, 2 * y + 1, byte));
                    const uint8_t lower =
                        Avg(ByteAt(source, 2 * x + 1, 2 * y, byte), ByteAt(source, 2 * x, 2 * y, byte));
                    ASSERT_EQ(ByteAt(target, x, y, byte), Avg(upper, lower))
                        << w << "x" << h << " " << x << "," << y;
                }
    }
}

TEST(HalveBitmap32, ATargetOfAnotherSizeIsLeftAlone)
{
    const vcl::TBitmap source = RandomBitmap(20, 10, vcl::TPixelFormat::pf32bit, 3);
    // Half of 20 x 10 is 10 x 5. These targets are one column too wide, one row too low and as
    // large as the source; their pixels must stay zero.
    for (const auto& [w, h] : std::vector<std::pair<int32_t, int32_t>>{{11, 5}, {10, 4}, {20, 10}}) {
        vcl::TBitmap target(w, h, vcl::TPixelFormat::pf32bit);
        HalveBitmap32(target, source);
        for (int32_t row = 0; row < h; ++row)
            for (int32_t x = 0; x < w; ++x)
                ASSERT_EQ(target.Pixels32FromBottom(row)[x], 0u);
    }
    // Here the size is right and the pixel format alone is wrong.
    vcl::TBitmap target24(10, 5, vcl::TPixelFormat::pf24bit);
    HalveBitmap32(target24, source);
    EXPECT_EQ(target24.ScanLine(0)[0], 0);
}

TEST(Bitmap32View, SeesRowsFromTheBottomAndOnlyThirtyTwoBits)
{
    vcl::TBitmap bitmap(4, 3, vcl::TPixelFormat::pf32bit);
    TBitmap32View view;
    AttachBitmap32(view, bitmap);
    EXPECT_EQ(view.Count, 12);
    EXPECT_EQ(view.Pixels, bitmap.Pixels32FromBottom(0));
    EXPECT_EQ(BitmapBottomRow(bitmap), bitmap.ScanLine(2));
    // Row 2 from the bottom of a bitmap three rows high is ScanLine(0), which is read back below.
    Bitmap32SetPixel(view, 1, 2, 0x123456);
    // Columns run from 0 to 3. As a plain index y * 4 + x, 4 would be the first pixel of the next
    // row and -1 would lie before the pixels.
    Bitmap32SetPixel(view, 4, 0, 0xFF);
    Bitmap32SetPixel(view, -1, 0, 0xFF);
    EXPECT_EQ(reinterpret_cast<const uint32_t*>(bitmap.ScanLine(0))[1], 0x123456u);
    EXPECT_EQ(Bitmap32GetPixel(view, 1, 2), 0x123456u);
    EXPECT_EQ(Bitmap32GetPixel(view, 1, 3), 0u);

    vcl::TBitmap rgb(4, 3, vcl::TPixelFormat::pf24bit);
    try {
        AttachBitmap32(view, rgb);
        FAIL() << "a 24-bit bitmap was attached";
    } catch (const EOrvetica& e) {
        EXPECT_STREQ(e.what(), "BMP not 32 bit");
    }
    // The failed attach must leave the view on the bitmap it had before.
    EXPECT_EQ(view.Bitmap, &bitmap);
}

TEST(IsColorBitmap, OnePixelWithUnequalChannelsMakesColour)
{
    for (const vcl::TPixelFormat format : {vcl::TPixelFormat::pf24bit, vcl::TPixelFormat::pf32bit}) {
        vcl::TBitmap bitmap(5, 4, format);
        const int32_t step = bitmap.BytesPerPixel();
        // Grey levels differ from pixel to pixel, but the three channels of a pixel are equal,
        // which is what counts as grey.
        for (int32_t row = 0; row < 4; ++row)
            for (int32_t x = 0; x < 5; ++x)
                for (int32_t c = 0; c < 3; ++c)
                    bitmap.ScanLine(row)[step * x + c] = static_cast<uint8_t>(10 * x + row);
        // The fourth byte of 32-bit pixels is no colour.
        if (step == 4) bitmap.ScanLine(2)[4 * 3 + 3] = 99;
        EXPECT_FALSE(IsColorBitmap(bitmap, false));
        // This is one channel of the very last pixel, changed from 43 to 7, so a scan that stops
        // early would miss it.
        bitmap.ScanLine(3)[step * 4 + 1] = 7;
        EXPECT_TRUE(IsColorBitmap(bitmap, false));
    }
}

TEST(IsColorBitmap, OtherFormatsAreColourUnlessConverted)
{
    vcl::TBitmap grey(3, 2, vcl::TPixelFormat::pf8bit);
    grey.ScanLine(0)[1] = 200;
    EXPECT_TRUE(IsColorBitmap(grey, false));
    EXPECT_EQ(grey.PixelFormat(), vcl::TPixelFormat::pf8bit);
    // With true the caller's bitmap itself is converted to 24 bits before the test, and it stays
    // converted.
    EXPECT_FALSE(IsColorBitmap(grey, true));
    EXPECT_EQ(grey.PixelFormat(), vcl::TPixelFormat::pf24bit);
    EXPECT_EQ(grey.ScanLine(0)[3 + 2], 200);

    vcl::TBitmap indexed(3, 2, vcl::TPixelFormat::pf8bit);
    // One palette entry that is not grey, used by a single pixel, is enough once the palette has
    // been resolved.
    indexed.ColorTable[5] = 0x0000FF;
    indexed.ScanLine(1)[2] = 5;
    EXPECT_TRUE(IsColorBitmap(indexed, true));

    vcl::TBitmap empty;
    EXPECT_FALSE(IsColorBitmap(empty, true));
}

TEST(GlyphRoutines, OnlySmallBitmapsAreDoubled)
{
    // One column over the limit: 48 is still doubled below.
    vcl::TBitmap wide(49, 10, vcl::TPixelFormat::pf32bit);
    DoubleSmallBitmap(wide);
    EXPECT_EQ(wide.Width(), 49);

    vcl::TBitmap glyph(48, 24, vcl::TPixelFormat::pf24bit);
    vcl::SetBitmapColor(glyph, 3, 5, 0xABCDEF);
    DoubleSmallBitmap(glyph);
    ASSERT_EQ(glyph.Width(), 96);
    ASSERT_EQ(glyph.Height(), 48);
    // Source pixel (3, 5) must fill the whole block from (6, 10) to (7, 11) without blending; (8,
    // 10) already belongs to its black neighbour.
    for (const auto& [x, row] : std::vector<std::pair<int32_t, int32_t>>{{6, 10}, {7, 10}, {6, 11}, {7, 11}})
        EXPECT_EQ(vcl::GetBitmapColor(glyph, x, row), 0xABCDEFu);
    EXPECT_EQ(vcl::GetBitmapColor(glyph, 8, 10), 0u);
}

TEST(GlyphRoutines, RecolouringKeepsTheTransparentCorner)
{
    vcl::TBitmap glyph(4, 4, vcl::TPixelFormat::pf32bit);
    for (int32_t row = 0; row < 4; ++row)
        for (int32_t x = 0; x < 4; ++x)
            vcl::SetBitmapColor(glyph, x, row, 0xFF00FF);
    vcl::SetBitmapColor(glyph, 1, 1, 0x2050F0); // red 0x20, blue 0xF0
    vcl::SetBitmapColor(glyph, 2, 2, 0x102030);
    vcl::SetBitmapColor(glyph, 3, 1, 0x2050F0); // on the border

    // Each routine gets its own copy, so the results below do not build on one another.
    vcl::TBitmap swapped = glyph;
    EXPECT_TRUE(SwapGlyphRedBlue(swapped, true));
    EXPECT_EQ(vcl::GetBitmapColor(swapped, 1, 1), 0xF05020u);
    EXPECT_EQ(vcl::GetBitmapColor(swapped, 2, 2), 0x302010u);
    EXPECT_EQ(vcl::GetBitmapColor(swapped, 3, 1), 0x2050F0u);
    EXPECT_FALSE(SwapGlyphRedBlue(swapped, true));

    vcl::TBitmap light = glyph;
    InvertGlyphGrey(light);
    EXPECT_EQ(vcl::GetBitmapColor(light, 0, 0), 0xFF00FFu);
    // The green channel serves as the grey: 0x50 is 80, and 305 - 80 = 225 goes into all three
    // channels. For green 0x20 the result would be 273, which is capped at 255.
    EXPECT_EQ(vcl::GetBitmapColor(light, 1, 1), 0xFFFFFFu - 0x010101u * (0x50 - 50)); // 305 - 0x50
    EXPECT_EQ(vcl::GetBitmapColor(light, 2, 2), 0xFFFFFFu);                           // green below 50

    vcl::TBitmap dark = glyph;
    DarkenBitmap(dark);
    // The numbers fit taking 124 from each channel and stopping at 0: 240 gives 116 (0x74), 32 and
    // 80 give 0. The corner is darkened too, 255 to 131 (0x83), so no colour counts as transparent
    // here.
    EXPECT_EQ(vcl::GetBitmapColor(dark, 1, 1), 0x000074u);
    EXPECT_EQ(vcl::GetBitmapColor(dark, 0, 0), 0x830083u);
}

TEST(GlyphRoutines, DisabledGlyphsBlendTowardTheButtonFace)
{
    vcl::ResetSystemColors(); // button face $F0F0F0
    vcl::TBitmap source(2, 1, vcl::TPixelFormat::pf24bit);
    vcl::SetBitmapColor(source, 0, 0, 0x00FF00); // the transparent colour, window colour $00FF00
    vcl::SetBitmapColor(source, 1, 0, 0x000080);
    vcl::TBitmap target(2, 1, vcl::TPixelFormat::pf24bit);
    MakeDisabledGlyph(source, target, 0x00FF00, true);
    EXPECT_EQ(vcl::GetBitmapColor(target, 0, 0), 0x00FF00u);
    // grey (0 + 0 + 2 x 128) shr 3 = 32; 32 x 0.312 + 240 x 0.688 = 175.1
    EXPECT_EQ(vcl::GetBitmapColor(target, 1, 0), 0xAFAFAFu);
    // With false the hue survives, because each channel is mixed with the button face by itself
    // instead of through one common grey.
    MakeDisabledGlyph(source, target, 0x00FF00, false);
    // 128 x 0.8 + 240 x 0.2 = 150.4; 0 x 0.8 + 48 = 48
    EXPECT_EQ(vcl::GetBitmapColor(target, 1, 0), 0x303096u);
}

} // namespace
