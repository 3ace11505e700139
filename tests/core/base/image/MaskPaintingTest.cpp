/*
 * Checks the painting operations on a mask of 16-bit selection values: ellipses, lines, polygons,
 * flood fills, soft discs, selection by pixel value and drawing over bitmaps. A test typically
 * fills a small mask through MakeMask, runs one operation and compares the result with hand-worked
 * numbers, with a second drawing or with a plain loop in the test. When ORVETICA_TEST_OPENCV is
 * defined, flood fills are also compared with OpenCV's. Bitmap rows are read from the bottom up,
 * so the same x and y address one position in both mask and bitmap.
 */
#include "base/image/MaskPainting.h"
#include "base/image/TAMask.h"
#include "base/image/TBWImage.h"
#include "vcl/TBitmap.h"

#include "core/base/image/MaskTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#if defined(ORVETICA_TEST_OPENCV)
#include <opencv2/imgproc.hpp>
#endif

namespace ov {
namespace {

using test::CountValue;
using test::MakeMask;
using test::Values;

// A row of the selection drawn over the rendered pixels: wholly selected
// values (high byte 255) keep them, in runs of any length and at any offset
// from the row's start, the others take the source or a blend.
TEST(MaskShapes, DrawOverRowKeepsOnlyWhollySelectedPixels)
{
    // The values sit on both sides of each change in the high byte that matters: 255 and 256 go
    // from weight 0 to 1, 65279 and 65280 from 254 to 255. The value 1 is not zero yet has weight
    // 0, so it takes the blend branch and not the plain copy.
    const uint16_t values[] = {0, 1, 255, 256, 40000, 65279, 65280, 65300, 65535};
    std::mt19937 random(17);
    for (int32_t trial = 0; trial < 200; ++trial) {
        const int32_t w = 1 + static_cast<int32_t>(random() % 40);
        std::vector<uint16_t> m;
        while (static_cast<int32_t>(m.size()) < w) {
            const uint16_t v = values[random() % std::size(values)];
            m.insert(m.end(), 1 + random() % 9, v);
        }
        // The last run may overshoot the row by up to eight values, so it is cut back to w.
        m.resize(static_cast<size_t>(w));
        std::vector<uint32_t> p(static_cast<size_t>(w)), s(static_cast<size_t>(w));
        for (int32_t x = 0; x < w; ++x) {
            p[static_cast<size_t>(x)] = random() & 0xFFFFFFu;
            s[static_cast<size_t>(x)] = random() & 0xFFFFFFu;
        }
        // Both ends are inclusive: x0 lies in 0..w-1 and x1 in x0..w-1, since the second remainder
        // is at most w - x0 - 1. A one-pixel range is therefore possible.
        const int32_t x0 = static_cast<int32_t>(random() % static_cast<uint32_t>(w));
        const int32_t x1 = x0 + static_cast<int32_t>(random() % static_cast<uint32_t>(w - x0));
        std::vector<uint32_t> got = p;
        DrawOverRow2(got.data(), s.data(), m.data(), x0, x1);
        // The whole row is compared, not just x0..x1, so a write on either side of the range fails
        // the test too.
        for (int32_t x = 0; x < w; ++x) {
            const auto i = static_cast<size_t>(x);
            uint32_t want = p[i];
            if (x >= x0 && x <= x1 && m[i] < 65280)
                want = m[i] == 0 ? s[i] : BlendPixel8(s[i], p[i], m[i] >> 8);
            ASSERT_EQ(got[i], want) << "trial " << trial << " x " << x;
        }
    }
}

TEST(MaskShapes, OnePixelEllipseAndReversedCorners)
{
    TAMask a, b;
    MakeMask(a, 20, 20);
    MakeMask(b, 20, 20);
    // The flag is set by hand so that the check below proves painting drops bounds that no longer
    // fit the values.
    a.BoundsValid = true;
    a.FillEllipse(10, 10, 10, 10, 65535, true);
    EXPECT_FALSE(a.BoundsValid);
    EXPECT_EQ(CountValue(a, 65535), 1);
    EXPECT_EQ(a.GetValue(10, 10), 65535);

    a.Fill(0);
    a.FillEllipse(3, 4, 15, 11, 100, true);
    b.FillEllipse(15, 11, 3, 4, 100, true);
    EXPECT_EQ(Values(a), Values(b));
    // The box is 13 x 8, about 82 pixels of ellipse. Without this check two empty masks would also
    // count as equal.
    EXPECT_GT(CountValue(a, 100), 50);
}

TEST(MaskShapes, EllipseReachingOutsideKeepsItsShape)
{
    // Corners (-5, -5)..(5, 5): centre (0, 0), radius 5.5; only the quarter
    // inside the mask is written, with the shape of the whole disc.
    TAMask m;
    MakeMask(m, 20, 20);
    m.FillEllipse(-5, -5, 5, 5, 7, true);
    int32_t expected = 0;
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 20; ++x) {
            // The limit is 30.25, so (5, 2) with 29 is inside while (4, 4) with 32 is outside. The
            // comparison is strict.
            const bool in = 5.5f * 5.5f > static_cast<float>(x * x + y * y);
            expected += in;
            EXPECT_EQ(m.GetValue(x, y), in ? 7 : 0) << x << "," << y;
        }
    EXPECT_EQ(CountValue(m, 7), expected);

    m.Fill(0);
    // With false as the last argument the whole box is filled: columns -3..4 leave 0..4 and rows
    // 17..40 leave 17..19 inside the mask, 5 x 3 pixels.
    m.FillEllipse(-3, 17, 4, 40, 9, false);
    EXPECT_EQ(CountValue(m, 9), 5 * 3);
}

TEST(MaskShapes, LineSetsOnePixelPerStep)
{
    TAMask m;
    MakeMask(m, 12, 12);
    // The line is steeper than it is wide, so it steps along y: rows 0 to 9 with both ends
    // included give ten pixels, one in each row.
    m.DrawLine(0, 0, 3, 9, 1);
    EXPECT_EQ(CountValue(m, 1), 10);
    for (int32_t y = 0; y <= 9; ++y) {
        int32_t inRow = 0;
        for (int32_t x = 0; x < 12; ++x)
            inRow += m.GetValue(x, y) == 1;
        EXPECT_EQ(inRow, 1) << "row " << y;
    }
    EXPECT_EQ(m.GetValue(0, 0), 1);
    EXPECT_EQ(m.GetValue(3, 9), 1);
}

TEST(MaskShapes, LinesReachingFarOutsideMatchTheWholeWalk)
{
    // The same lines drawn into a mask large enough to hold them whole and
    // into a small window of it must agree pixel for pixel.
    const struct
    {
        int32_t x1, y1, x2, y2;
    } lines[] = {
        {-50, -30, 70, 40}, {35, -80, 2, 90}, {-100, 5, 200, 6}, {60, 50, -70, -60}, {10, -200, 11, 300}};
    // The shift moves the lines into the large mask: the smallest coordinate, -200, becomes 100
    // and the largest, 300, becomes 600, both within 900.
    constexpr int32_t kOx = 300, kOy = 300;
    for (const auto& l : lines) {
        TAMask big, small;
        MakeMask(big, 900, 900);
        MakeMask(small, 40, 30);
        big.DrawLine(l.x1 + kOx, l.y1 + kOy, l.x2 + kOx, l.y2 + kOy, 5);
        small.DrawLine(l.x1, l.y1, l.x2, l.y2, 5);
        for (int32_t y = 0; y < 30; ++y)
            for (int32_t x = 0; x < 40; ++x)
                ASSERT_EQ(small.GetValue(x, y), big.GetValue(x + kOx, y + kOy))
                    << l.x1 << " " << x << "," << y;
    }
    TAMask m;
    MakeMask(m, 10, 10);
    // The ends are 4,000,000,000 apart, more than a signed 32-bit difference can hold, and the ten
    // columns of row 3 must still be set. Walking the line pixel by pixel would also take billions
    // of steps.
    m.DrawLine(-2000000000, 3, 2000000000, 3, 4);
    EXPECT_EQ(CountValue(m, 4), 10);
}

TEST(MaskShapes, PolygonsAndPointInPolygon)
{
    const TPoint square[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    EXPECT_TRUE(PointInPolygon(5, 5, square, 4));
    EXPECT_FALSE(PointInPolygon(15, 5, square, 4));
    // The same position is tested, but two corners enclose no area, so the answer must be false.
    EXPECT_FALSE(PointInPolygon(5, 5, square, 2));

    TAMask m;
    MakeMask(m, 20, 20);
    // A polygon of two points has no inside and must come out as the line between them.
    const TPoint two[] = {{2, 2}, {8, 5}};
    m.FillPolygon(two, 2, 3);
    TAMask line;
    MakeMask(line, 20, 20);
    line.DrawLine(2, 2, 8, 5, 3);
    EXPECT_EQ(Values(m), Values(line));

    m.Fill(0);
    m.FillPolygon(square, 4, 9);
    // Outline plus the inside: the whole 11 x 11 square.
    EXPECT_EQ(CountValue(m, 9), 121);
}

TEST(MaskFloodFill, NothingForTheSameValueOrOutside)
{
    TAMask m;
    MakeMask(m, 8, 8, 5);
    // The seed already holds the new value 5, so there is nothing to replace. The next two seeds
    // lie just outside, at column -1 and at row 8 of a mask whose last row is 7; the final fill
    // from the first seed shows that the mask itself can be filled.
    m.FloodFill(3, 3, 5);
    m.FloodFill(-1, 3, 7);
    m.FloodFill(3, 8, 7);
    EXPECT_EQ(CountValue(m, 5), 64);
    m.FloodFill(3, 3, 7);
    EXPECT_EQ(CountValue(m, 7), 64);
}

#if defined(ORVETICA_TEST_OPENCV)
// OpenCV's 4-connected fill with zero tolerance on the same values.
std::vector<uint16_t> OpenCvFill(const TAMask& m, int32_t x, int32_t y, uint16_t v)
{
    // OpenCV's floodFill takes 8-bit or floating-point images, not 16-bit ones. A float holds
    // every 16-bit value exactly, so the round trip loses nothing.
    cv::Mat img(m.Height(), m.Width(), CV_32F);
    for (int32_t j = 0; j < m.Height(); ++j)
        for (int32_t i = 0; i < m.Width(); ++i)
            img.at<float>(j, i) = m.GetValue(i, j);
    cv::floodFill(img, cv::Point(x, y), cv::Scalar(v), nullptr, cv::Scalar(0), cv::Scalar(0), 4);
    std::vector<uint16_t> out(m.Count());
    for (int32_t j = 0; j < m.Height(); ++j)
        for (int32_t i = 0; i < m.Width(); ++i)
            out[i + static_cast<size_t>(j) * m.Width()] = static_cast<uint16_t>(img.at<float>(j, i));
    return out;
}

TEST(MaskFloodFill, MatchesOpenCvOnRandomMasks)
{
    std::mt19937 rng(7);
    for (int32_t trial = 0; trial < 40; ++trial) {
        const int32_t w = 1 + static_cast<int32_t>(rng() % 90);
        const int32_t h = 1 + static_cast<int32_t>(rng() % 90);
        TAMask m;
        MakeMask(m, w, h);
        // Between 30 and 69 percent of the positions hold 1000, which gives anything from
        // scattered islands to large winding regions. The seed may fall on either value.
        const uint32_t density = 30 + rng() % 40;
        for (int32_t i = 0; i < m.Count(); ++i)
            m.Data()[i] = rng() % 100 < density ? 1000 : 0;
        const int32_t x = static_cast<int32_t>(rng() % w);
        const int32_t y = static_cast<int32_t>(rng() % h);
        // The expected values must be taken first, because FloodFill changes the mask in place.
        const std::vector<uint16_t> expected = OpenCvFill(m, x, y, 65535);
        m.FloodFill(x, y, 65535);
        ASSERT_EQ(Values(m), expected) << "trial " << trial;
    }
}

TEST(MaskFloodFill, CombNeedingMillionsOfPendingSeedsIsFilledWhole)
{
    // Even rows are open; odd rows are open at even columns only. The scan
    // leaves about 4000 seeds pending per two rows climbed: far beyond a
    // fixed stack of 22,000, which would leave most teeth unfilled.
    constexpr int32_t kSide = 4000;
    TAMask m;
    MakeMask(m, kSide, kSide);
    for (int32_t y = 1; y < kSide; y += 2)
        for (int32_t x = 1; x < kSide; x += 2)
            m.SetValue(x, y, 1);
    const std::vector<uint16_t> expected = OpenCvFill(m, 0, 0, 65535);
    m.FloodFill(0, 0, 65535);
    // The blocked positions have both coordinates odd: 2000 x 2000 = 4,000,000 out of 16,000,000,
    // which leaves 12,000,000 to fill.
    EXPECT_EQ(CountValue(m, 65535), kSide * kSide - (kSide / 2) * (kSide / 2));
    EXPECT_TRUE(Values(m) == expected);
}
#endif

TEST(MaskSoftCircle, FallsOffLinearlyAndReplacesValues)
{
    TAMask m;
    MakeMask(m, 100, 100, 1234);
    m.BoundsValid = true;
    // Radius 10 with a soft edge of 4: full value up to distance 6, then a straight fall to
    // nothing at 10. At distance 8 the share is (10 - 8) / 4 = 0.5, and 32767.5 rounds to 32768.
    // Positions at distance 10 or more keep their 1234.
    m.FillCircleSoft(50, 50, 10, 4);
    EXPECT_FALSE(m.BoundsValid);
    EXPECT_EQ(m.GetValue(50, 50), 65535);
    EXPECT_EQ(m.GetValue(56, 50), 65535);
    EXPECT_EQ(m.GetValue(58, 50), 32768);
    EXPECT_EQ(m.GetValue(50, 42), 32768);
    EXPECT_EQ(m.GetValue(60, 50), 1234);
    EXPECT_EQ(m.GetValue(50, 61), 1234);
    EXPECT_EQ(m.GetValue(58, 58), 1234);
    // A disc over the corner writes only inside.
    m.FillCircleSoft(-3, -3, 6, 0);
    // The corner is about 4.24 from the centre (-3, -3), inside radius 6, and a soft width of 0
    // gives it the full value.
    EXPECT_EQ(m.GetValue(0, 0), 65535);
}

TEST(MaskSelectByValue, MarksWithinTolerance)
{
    TBWImage p;
    p.SetSize(4, 1);
    const float v[] = {1.0f, 2.0f, 3.0f, 2.5f};
    for (int32_t i = 0; i < 4; ++i)
        p.Data[i] = v[i];
    TAMask m;
    MakeMask(m, 4, 1, 99);
    // The tolerance is inclusive: 2.5 differs from 2.0 by exactly 0.5 and is marked. Positions
    // that fail become 0 rather than keeping their 99.
    m.SelectByValue(p, 2.0f, 0.5f, 32768);
    EXPECT_EQ(Values(m), (std::vector<uint16_t>{0, 32768, 0, 32768}));

    TBWImage r, g, b;
    for (TBWImage* q : {&r, &g, &b})
        q->SetSize(4, 1);
    for (int32_t i = 0; i < 4; ++i) {
        r.Data[i] = 10.0f * i;
        g.Data[i] = 20.0f;
        b.Data[i] = i == 2 ? 100.0f : 30.0f;
    }
    // Each channel must be within 10 by itself. Red gives 0, 10, 20, 30 against 20, which rejects
    // the first position; the third matches in red but has blue 100 against 30.
    m.SelectByColor(r, g, b, 20.0f, 20.0f, 30.0f, 10.0f, 65535);
    EXPECT_EQ(Values(m), (std::vector<uint16_t>{0, 65535, 0, 65535}));

    TBWImage other;
    other.SetSize(3, 1);
    // An image of another width marks nothing.
    m.SelectByValue(other, 0.0f, 1.0f, 7);
    EXPECT_EQ(CountValue(m, 7), 0);
}

TEST(MaskBitmaps, BlendPixelMixesEveryByte)
{
    EXPECT_EQ(BlendPixel8(0x00000000u, 0xFFFFFFFFu, 0), 0x00000000u);
    // The third argument is the second pixel's weight out of 256, rounded down: 255 * 128 / 256
    // gives 127, or 0x7F. Weight 255 thus falls short of a full copy, as the 0xFE below shows,
    // which is why fully selected pixels are kept without blending.
    EXPECT_EQ(BlendPixel8(0x00000000u, 0xFFFFFFFFu, 128), 0x7F7F7F7Fu);
    EXPECT_EQ(BlendPixel8(0x10203040u, 0x10203040u, 200), 0x10203040u);
    EXPECT_EQ(BlendPixel8(0x00FF0000u, 0x000000FFu, 255), 0x000000FEu);
}

TEST(MaskBitmaps, OverlayLeavesSelectionAndShadesTheRest)
{
    constexpr int32_t kW = 20, kH = 12;
    TAMask m;
    MakeMask(m, kW, kH);
    m.SetValue(1, 0, 65280);
    m.SetValue(2, 0, 65535);
    m.SetValue(3, 0, 32768);
    vcl::TBitmap bmp(kW, kH, vcl::TPixelFormat::pf32bit);
    // The top byte 0xAB shows what happens to the fourth channel: selected pixels keep it, while
    // unselected ones become the plain checker colour with 0 there.
    for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x < kW; ++x)
            bmp.Pixels32FromBottom(y)[x] =
                0xAB000000u | static_cast<uint32_t>(x * 10 << 16 | y * 20 << 8 | 0x40);
    const vcl::TBitmap before = bmp;
    m.DrawOverBitmap(bmp, true);
    for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x < kW; ++x) {
            const uint32_t got = bmp.Pixels32FromBottom(y)[x];
            const uint32_t old = before.Pixels32FromBottom(y)[x];
            // Squares are 8 pixels wide, so a 20 x 12 bitmap shows changes in both directions. At
            // (9, 0) the column square is odd and the row square even, which gives 0x787878.
            const uint32_t checker = ((x / 8) & 1) == ((y / 8) & 1) ? 0x909090u : 0x787878u;
            const uint16_t mv = m.GetValue(x, y);
            if (mv >= 65280)
                EXPECT_EQ(got, old);
            else if (mv == 0)
                EXPECT_EQ(got, checker) << x << "," << y;
            else
                EXPECT_EQ(got, BlendPixel8(checker, old, mv >> 8));
        }

    bmp = before;
    m.DrawOverBitmap(bmp, false);
    const uint32_t p = before.Pixels32FromBottom(5)[7];
    // The pixel holds red 70, green 100 and blue 64; an eighth of each plus its offset gives 88,
    // 28 and 16.
    const uint32_t tint =
        ((((p >> 16) & 255) / 8 + 80) << 16) | ((((p >> 8) & 255) / 8 + 16) << 8) | ((p & 255) / 8 + 8);
    EXPECT_EQ(bmp.Pixels32FromBottom(5)[7], tint);

    vcl::TBitmap source(kW, kH, vcl::TPixelFormat::pf32bit);
    for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x < kW; ++x)
            source.Pixels32FromBottom(y)[x] = 0x00123456u;
    bmp = before;
    m.DrawOverBitmap2(bmp, source);
    EXPECT_EQ(bmp.Pixels32FromBottom(0)[0], 0x00123456u);
    EXPECT_EQ(bmp.Pixels32FromBottom(0)[2], before.Pixels32FromBottom(0)[2]);
    EXPECT_EQ(bmp.Pixels32FromBottom(0)[3], BlendPixel8(0x00123456u, before.Pixels32FromBottom(0)[3], 128));

    // One extra column makes the sizes differ, so nothing may be drawn; otherwise pixel (0, 0)
    // would hold the checker colour.
    vcl::TBitmap wrong(kW + 1, kH, vcl::TPixelFormat::pf32bit);
    m.DrawOverBitmap(wrong, true);
    EXPECT_EQ(wrong.Pixels32FromBottom(0)[0], 0u);
}

TEST(MaskBitmaps, GreyDrawingAndMarksUseRowsFromTheBottom)
{
    TAMask m;
    MakeMask(m, 3, 2);
    m.SetValue(0, 0, 0x8000);
    m.SetValue(2, 1, 0xFFFF);
    vcl::TBitmap bmp(3, 2, vcl::TPixelFormat::pf32bit);
    // The top byte is 200 and the mask value 0x8000 gives grey 128. Their sum, 328, is held at 255
    // in red, while green and blue stay 0x80 and the top byte survives.
    bmp.Pixels32FromBottom(0)[0] = 0xC8000000u;
    ASSERT_TRUE(m.DrawGreyToBitmap(bmp));
    // Mask row 0 is the bottom scan line; red takes the top byte on top.
    EXPECT_EQ(bmp.ScanLine(1)[0 * 4 + 2], 255);
    EXPECT_EQ(bmp.Pixels32FromBottom(0)[0], 0xC8FF8080u);
    EXPECT_EQ(bmp.Pixels32FromBottom(1)[2], 0x00FFFFFFu);
    EXPECT_EQ(bmp.Pixels32FromBottom(1)[0], 0x00000000u);

    vcl::TBitmap marks(3, 2, vcl::TPixelFormat::pf32bit);
    // A top byte of 0xCC marks its position with the new value; 0xCB, one lower, does not.
    marks.Pixels32FromBottom(1)[1] = 0xCC000000u;
    marks.Pixels32FromBottom(0)[2] = 0xCB000000u;
    m.SetFromBitmapMarks(marks, 77);
    EXPECT_EQ(m.GetValue(1, 1), 77);
    EXPECT_EQ(m.GetValue(2, 0), 0);

    TAMask empty;
    // SetSize without Allocate gives a mask that has a size but no values, so drawing reports
    // false.
    empty.SetSize(3, 2);
    EXPECT_FALSE(empty.DrawGreyToBitmap(bmp));
}

} // namespace
} // namespace ov
