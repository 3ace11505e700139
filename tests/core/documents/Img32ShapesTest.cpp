#include "documents/drawing/Img32Shapes.h"

#include "base/Colors.h"
#include "core/documents/SurfaceTestSupport.h"
#include "documents/drawing/Img32Linear.h"
#include "documents/drawing/TImg32.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>
#include <vector>

namespace ov {
namespace img32_shapes_test {

using test::CountChanged;
using test::Dump;
using test::ExpectPixels;
using TBlack = test::TFilledSurface;

constexpr uint32_t kWhite = 0xFFFFFF;

// True when every pixel outside x1..x2 by y1..y2 still has the background.
bool UnchangedOutside(const TImg32& s, uint32_t background, int32_t x1, int32_t x2, int32_t y1, int32_t y2)
{
    for (int32_t y = 0; y < s.Height; ++y)
        for (int32_t x = 0; x < s.Width; ++x)
            if ((x < x1 || x > x2 || y < y1 || y > y2) && s.GetPixel(x, y) != background) return false;
    return true;
}

// The coverage a white figure on black left, summed in linear light.
double CoverageSum(const TImg32& s)
{
    double sum = 0;
    for (const uint32_t p : Dump(s))
        sum += GammaTables().Lin[p >> 8 & 0xFFu] / 4095.0;
    return sum;
}

// The line's coverage of every pixel straight from its definition, over the
// whole surface.
void ReferenceLine(TImg32& s, int64_t x1, int64_t y1, int64_t x2, int64_t y2, int32_t width, uint32_t color)
{
    const int64_t dx = x2 - x1, dy = y2 - y1, cross = x1 * y2 - y1 * x2;
    const float len =
        static_cast<float>(std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy) + 1e-12);
    const double inv = 1 / len;
    const double c = width / 2.0 + 0.5, b = len - 4 * c - 1;
    const int64_t reach = std::max<int64_t>(width, static_cast<int64_t>(std::ceil(1.6 * c + 1)));
    for (int64_t i = 0; i < s.Height; ++i) {
        for (int64_t j = 0; j < s.Width; ++j) {
            if (j < std::min(x1, x2) - reach || j > std::max(x1, x2) + reach ||
                i < std::min(y1, y2) - reach || i > std::max(y1, y2) + reach)
                continue;
            double e = std::fabs(static_cast<double>(j * dy - i * dx - cross)) * inv;
            if (e > 1.6 * c + 1) continue;
            // Far end points overflow 64 bits here.
            const double g =
                static_cast<double>(static_cast<__int128>(j - x1) * dx + static_cast<__int128>(i - y1) * dy) *
                inv;
            double f = 1;
            if (g < 0) {
                if (e > c || g < -1) continue;
                e = std::max(e, c - 1 - g);
            }
            if (g > b) {
                if (g > len + 1) continue;
                const double k = g - b, head = e + (k - c - 4) / 2;
                if (e > c - 1 && g < b + 1) f = k;
                e = head;
            }
            const double cover = e <= c - 1 ? f : (c - e) * f;
            if (cover > 0)
                s.BlendPixelLinear(static_cast<int32_t>(j), static_cast<int32_t>(i), color,
                                   static_cast<float>(cover));
        }
    }
}

TEST(Img32ShapesTest, ThinLineWithItsHead)
{
    TBlack s(60, 30);
    InitLineShape(10, 10, 40, 10, kWhite, 1).Draw(s.Surface, 1.0f);
    for (int32_t y = 0; y < 30; ++y) {
        for (int32_t x = 0; x <= 35; ++x)
            ASSERT_EQ(s.Surface.GetPixel(x, y), y == 10 && x >= 10 ? kWhite : 0u) << x << " " << y;
        ASSERT_EQ(s.Surface.GetPixel(36, y), y >= 8 && y <= 12 ? kWhite : 0u) << y;
        ASSERT_EQ(s.Surface.GetPixel(40, y), y == 10 ? kWhite : 0u) << y;
        for (int32_t x = 41; x < 60; ++x)
            ASSERT_EQ(s.Surface.GetPixel(x, y), 0u) << x << " " << y;
    }
    EXPECT_TRUE(UnchangedOutside(s.Surface, 0, 10, 40, 7, 13));
}

TEST(Img32ShapesTest, LinesMatchTheirDefinitionFarAndLong)
{
    struct TCase
    {
        int64_t x1, y1, x2, y2;
        int32_t width;
    };
    const TCase cases[] = {
        {0, 0, 60000, 50000, 3},
        {-2000000000, -2000000000, 2000000000, 2000000000, 5},
        {2147483647, -50, -2147483647, 90, 2},
        {150, 40, -70000, 45000, 8},
    };
    for (const TCase& c : cases) {
        TBlack got(200, 150, 0x00102030), want(200, 150, 0x00102030);
        InitLineShape(static_cast<int32_t>(c.x1), static_cast<int32_t>(c.y1), static_cast<int32_t>(c.x2),
                      static_cast<int32_t>(c.y2), kWhite, c.width)
            .Draw(got.Surface, 1.0f);
        ReferenceLine(want.Surface, c.x1, c.y1, c.x2, c.y2, c.width, kWhite);
        EXPECT_GT(CountChanged(got.Surface, 0x00102030), 100) << c.x1;
        EXPECT_EQ(Dump(got.Surface), Dump(want.Surface)) << c.x1 << " " << c.y1;
    }
}

TEST(Img32ShapesTest, FarFiguresLeaveTheRestAlone)
{
    constexpr int32_t kFar = 2000000000;
    TBlack s(120, 90);
    // The surface lies deep inside the hole of the ring.
    InitEllipseShape(-kFar, -kFar, kFar, kFar, kWhite, 3, false).Draw(s.Surface, 1.0f);
    EXPECT_EQ(CountChanged(s.Surface, 0), 0);
    // A ring of radius 1e9 + 30 whose left edge passes x = 30 in row 20.
    InitEllipseShape(-kFar - 30, 20 - 1000000030, 30, 20 + 1000000030, kWhite, 3, false)
        .Draw(s.Surface, 1.0f);
    EXPECT_TRUE(UnchangedOutside(s.Surface, 0, 24, 31, 0, 89));
    EXPECT_NE(s.Surface.GetPixel(28, 20), 0u);
    // The diagonal line: only the pixels near it.
    s.Surface.Fill(0);
    InitLineShape(-kFar, -kFar, kFar, kFar, kWhite, 1).Draw(s.Surface, 1.0f);
    for (int32_t y = 0; y < 90; ++y) {
        for (int32_t x = 0; x < 120; ++x) {
            if (std::abs(x - y) > 2) {
                ASSERT_EQ(s.Surface.GetPixel(x, y), 0u) << x << " " << y;
            }
            if (x == y) {
                ASSERT_EQ(s.Surface.GetPixel(x, y), kWhite) << x;
            }
        }
    }
    // Rulers of 2e9 sections, long and short.
    s.Surface.Fill(0);
    InitRulerShape(-kFar, 50, kFar, 50, kWhite, 2, kFar).Draw(s.Surface, 1.0f);
    EXPECT_TRUE(UnchangedOutside(s.Surface, 0, 0, 119, 46, 58));
    EXPECT_NE(s.Surface.GetPixel(60, 55), 0u);
    s.Surface.Fill(0);
    InitRulerShape(10, 30, 90, 30, kWhite, 2, kFar).Draw(s.Surface, 1.0f);
    EXPECT_TRUE(UnchangedOutside(s.Surface, 0, 8, 92, 26, 38));
    // Crosses, boxes, disks and frames of far rectangles.
    s.Surface.Fill(0);
    InitCrossShape(-kFar, -kFar, kFar, kFar, kWhite, 3, true, true, true, true).Draw(s.Surface, 1.0f);
    InitBoxShape(-kFar, -kFar, kFar, kFar, kWhite, 3, false, true).Draw(s.Surface, 1.0f);
    InitDiskShape(60, 45, kWhite, kFar).Draw(s.Surface, 1.0f);
    InitSelectionFrame(-kFar, -kFar, kFar, kFar, kWhite, kWhite).Draw(s.Surface, kFar);
    EXPECT_EQ(CountChanged(s.Surface, 0), 120 * 90);
    s.Surface.Fill(0);
    InitSelectionFrame(-kFar, 10, kFar, 20, kWhite, 0x808080).Draw(s.Surface, kFar);
    EXPECT_TRUE(UnchangedOutside(s.Surface, 0, 0, 119, 5, 25));
    EXPECT_EQ(s.Surface.GetPixel(3, 6), kWhite);
}

TEST(Img32ShapesTest, RulerBarAndTicks)
{
    for (const auto& [sections, ticks] : {std::pair{4, 5}, {0, 0}, {1, 2}}) {
        TBlack s(130, 40);
        InitRulerShape(10, 20, 110, 20, kWhite, 2, sections).Draw(s.Surface, 1.0f);
        // Row 25 lies above the bar: only ticks reach it.
        int32_t runs = 0;
        for (int32_t x = 0; x < 130; ++x)
            runs += s.Surface.GetPixel(x, 25) != 0 && s.Surface.GetPixel(x - 1, 25) == 0;
        EXPECT_EQ(runs, ticks) << sections;
        EXPECT_EQ(s.Surface.GetPixel(60, 20), kWhite);
        EXPECT_EQ(s.Surface.GetPixel(60, 15), 0u);
    }
}

TEST(Img32ShapesTest, EllipsesAndDisks)
{
    TBlack s(120, 60);
    InitEllipseShape(10, 10, 10, 50, kWhite, 2, false).Draw(s.Surface, 1.0f);
    InitEllipseShape(10, 10, 90, 10, kWhite, 2, false).Draw(s.Surface, 1.0f);
    EXPECT_EQ(CountChanged(s.Surface, 0), 0);
    // A circle over a 100 x 40 rectangle lies in its centred 40 x 40 square.
    InitEllipseShape(0, 0, 100, 40, kWhite, 2, true).Draw(s.Surface, 1.0f);
    EXPECT_TRUE(UnchangedOutside(s.Surface, 0, 30, 70, 0, 40));
    EXPECT_NE(s.Surface.GetPixel(31, 20), 0u);
    EXPECT_NE(s.Surface.GetPixel(69, 20), 0u);
    EXPECT_EQ(s.Surface.GetPixel(50, 20), 0u);
    // Thick enough to reach the centre: filled.
    s.Surface.Fill(0);
    InitEllipseShape(10, 10, 50, 30, kWhite, 30, false).Draw(s.Surface, 1.0f);
    EXPECT_EQ(s.Surface.GetPixel(30, 20), kWhite);
    EXPECT_EQ(s.Surface.GetPixel(31, 21), kWhite);
    EXPECT_EQ(s.Surface.GetPixel(20, 20), kWhite);

    // Points: radius 2 covers radius 3, radius 10 radius 14.
    for (const auto& [radius, reach] : {std::pair{2, 3}, {10, 14}}) {
        TBlack d(50, 50);
        InitDiskShape(20, 20, kWhite, radius).Draw(d.Surface, 1.0f);
        EXPECT_EQ(d.Surface.GetPixel(20 + reach - 1, 20), kWhite) << radius;
        EXPECT_EQ(d.Surface.GetPixel(20, 20 - reach + 1), kWhite);
        EXPECT_EQ(d.Surface.GetPixel(20 + reach, 20), 0u);
        EXPECT_TRUE(UnchangedOutside(d.Surface, 0, 20 - reach, 20 + reach, 20 - reach, 20 + reach));
    }
}

// The summed coverage of a point and a ring of radius 40 is the area their
// coverage rules imply.
TEST(Img32ShapesTest, CoverageAddsUpToTheArea)
{
    TBlack d(100, 100);
    InitDiskShape(50, 50, kWhite, 23).Draw(d.Surface, 1.0f); // a = 2 (23 + 1) - 8 = 40
    const double a = 40;
    const auto rim = [a](double r) { return a * r * r / 2 - r * r * r / 3; };
    const double disk = std::numbers::pi * (a - 1) * (a - 1) + 2 * std::numbers::pi * (rim(a) - rim(a - 1));
    EXPECT_NEAR(CoverageSum(d.Surface), disk, disk * 0.01);

    TBlack r(100, 100);
    InitEllipseShape(10, 10, 90, 90, kWhite, 4, false).Draw(r.Surface, 1.0f);
    // R = 39.5, Ri = 35, Rm = 37.25: a full band of 2.5 and two ramps of 1.
    const double ring = 2 * std::numbers::pi * 37.25 * 3.5;
    EXPECT_NEAR(CoverageSum(r.Surface), ring, ring * 0.01);
}

TEST(Img32ShapesTest, BoxesCrossesAndHandles)
{
    TBlack s(40, 30);
    InitBoxShape(30, 20, 10, 10, kWhite, 2, false, false).Draw(s.Surface, 1.0f);
    EXPECT_EQ(CountChanged(s.Surface, 0), 2 * 21 * 2 + 2 * 2 * 7);
    EXPECT_EQ(s.Surface.GetPixel(12, 12), 0u);
    EXPECT_EQ(s.Surface.GetPixel(29, 15), kWhite);
    s.Surface.Fill(0);
    InitBoxShape(10, 10, 30, 20, kWhite, 2, false, true).Draw(s.Surface, 1.0f);
    EXPECT_EQ(CountChanged(s.Surface, 0), 4 * (5 * 2 + 2 * 3));
    EXPECT_EQ(s.Surface.GetPixel(20, 10), 0u);
    EXPECT_EQ(s.Surface.GetPixel(14, 10), kWhite);
    EXPECT_EQ(s.Surface.GetPixel(10, 14), kWhite);

    // A cross of width 3: arms pointed toward the centre after a gap of 7.
    TBlack c(50, 50);
    InitCrossShape(0, 0, 40, 40, kWhite, 3, true, true, true, true).Draw(c.Surface, 1.0f);
    const auto row = [&](int32_t y) {
        std::vector<int32_t> xs;
        for (int32_t x = 0; x < 50; ++x)
            if (c.Surface.GetPixel(x, y) != 0) xs.push_back(x);
        return xs;
    };
    EXPECT_EQ(row(27), std::vector<int32_t>{});
    EXPECT_EQ(row(28), std::vector<int32_t>{20});
    EXPECT_EQ(row(29), (std::vector<int32_t>{19, 20, 21}));
    EXPECT_EQ(row(41), (std::vector<int32_t>{19, 20, 21}));
    EXPECT_EQ(row(42), std::vector<int32_t>{});
    EXPECT_EQ(row(13), std::vector<int32_t>{});
    EXPECT_EQ(row(12), std::vector<int32_t>{20});
    EXPECT_EQ(row(11), (std::vector<int32_t>{19, 20, 21}));
    EXPECT_EQ(c.Surface.GetPixel(20, 20), 0u);
    EXPECT_EQ(c.Surface.GetPixel(27, 20), 0u);
    EXPECT_EQ(c.Surface.GetPixel(28, 20), kWhite);
    EXPECT_EQ(c.Surface.GetPixel(28, 21), 0u);
    EXPECT_EQ(c.Surface.GetPixel(12, 20), kWhite);
    EXPECT_EQ(InitCrossShape(0, 0, 40, 100, kWhite, 1, true, true, false, false).Length, (50 + 21) / 2);

    // Handles every 4 pixels from the corners of the grown frame.
    TBlack h(40, 40);
    InitSelectionFrame(30, 30, 10, 10, 0xE0E0E0, 0x909090).Draw(h.Surface, 8);
    ExpectPixels(h.Surface, {{6, 6, 0xE0E0E0},
                             {7, 7, 0xE0E0E0},
                             {5, 5, 0x909090},
                             {8, 8, 0x909090},
                             {14, 6, 0xE0E0E0},
                             {17, 6, 0},
                             {33, 33, 0xE0E0E0},
                             {33, 25, 0xE0E0E0},
                             {20, 20, 0}});
}

TEST(Img32ShapesTest, RoundBoxAndPlainBlends)
{
    TBlack s(30, 20, 0x00123456);
    s.Surface.FillRoundBox(5, 25, 15, 5, kWhite, 0, 0);
    EXPECT_EQ(CountChanged(s.Surface, 0x00123456), 0);
    s.Surface.Fill(0);
    s.Surface.FillRoundBox(25, 5, 5, 15, kWhite, 256, 0);
    struct TRow
    {
        int32_t y, from, to;
        uint32_t ends;
    };
    // Weight 256 paints the colour itself, except the corner pixels.
    const TRow rows[] = {{5, 7, 23, 0x9F9F9F}, {6, 6, 24, 0xDFDFDF},  {7, 5, 25, 0x9F9F9F},
                         {10, 5, 25, kWhite},  {13, 5, 25, 0x9F9F9F}, {14, 6, 24, 0xDFDFDF},
                         {15, 7, 23, 0x9F9F9F}};
    for (const TRow& r : rows) {
        for (int32_t x = 0; x < 30; ++x) {
            const uint32_t want = x < r.from || x > r.to ? 0u : x == r.from || x == r.to ? r.ends : kWhite;
            ASSERT_EQ(s.Surface.GetPixel(x, r.y), want) << x << " " << r.y;
        }
    }
    EXPECT_TRUE(UnchangedOutside(s.Surface, 0, 5, 25, 5, 15));
    // Margin grows the box; a box wholly outside draws nothing.
    TBlack m(30, 20);
    m.Surface.FillRoundBox(10, 12, 10, 12, kWhite, 256, 3);
    EXPECT_EQ(m.Surface.GetPixel(7, 10), kWhite);
    m.Surface.Fill(0);
    m.Surface.FillRoundBox(-50, -10, 5, 8, kWhite, 256, 2);
    EXPECT_EQ(CountChanged(m.Surface, 0), 0);

    uint32_t p = 0xFF000000u;
    BlendPixel256(p, 0x00FF8040u, 128);
    EXPECT_EQ(p, 0x007F4020u);
    TBlack b(2, 2, 0x00000000u);
    b.Surface.BlendPixel(1, 1, 0x00FF8040u, 0.5f);
    b.Surface.BlendPixel(2, 1, 0x00FF8040u, 0.5f);
    EXPECT_EQ(b.Surface.GetPixel(1, 1), 0x007F4020u);
}

TEST(Img32ShapesTest, BrushMarks)
{
    TBlack s(20, 20, 0x00406080);
    s.Surface.MarkBrushArea(10, 10, 5, false);
    const std::vector<uint32_t> once = Dump(s.Surface);
    s.Surface.MarkBrushArea(10, 10, 5, false);
    EXPECT_EQ(Dump(s.Surface), once);
    EXPECT_EQ(CountChanged(s.Surface, 0x00406080), 25);
    EXPECT_EQ(s.Surface.GetPixel(8, 12), 0xCCE03000u);
    // Round: the corners of the square stay.
    TBlack r(20, 20, 0x00406080);
    r.Surface.MarkBrushArea(10, 10, 5, true);
    EXPECT_EQ(CountChanged(r.Surface, 0x00406080), 21);
    EXPECT_EQ(r.Surface.GetPixel(8, 8), 0x00406080u);
    r.Surface.MarkBrushArea(-40, 10, 5, true);
    EXPECT_EQ(CountChanged(r.Surface, 0x00406080), 21);

    // A line marks each of its Bresenham points once.
    TBlack l(20, 20, 0x00406080);
    l.Surface.MarkBrushLine(19, 5, 0, 0, 1, false);
    EXPECT_EQ(CountChanged(l.Surface, 0x00406080), 20);
    EXPECT_NE(l.Surface.GetPixel(0, 0), 0x00406080u);
    EXPECT_NE(l.Surface.GetPixel(19, 5), 0x00406080u);
    EXPECT_NE(l.Surface.GetPixel(10, 3), 0x00406080u); // 10 * 5 / 19 = 2.6
    l.Surface.Fill(0x00406080);
    l.Surface.MarkBrushLine(3, -2000000000, 3, 2000000000, 3, false);
    EXPECT_EQ(CountChanged(l.Surface, 0x00406080), 60);
}

TEST(Img32ShapesTest, MeasureArrowAndPlaceholder)
{
    // Window coordinates count y from the top; colours are TColor values.
    TBlack s(100, 100);
    s.Surface.DrawMeasureArrow(400, {20, 30}, {80, 30}, {20, 90}, {70, 80}, true, true, 0x0000FF, 0x00FF00);
    ExpectPixels(s.Surface, {{16, 65, 0xFF0000}, // the square on the start
                             {24, 73, 0xFF0000},
                             {60, 69, 0xFF0000}, // the arrow to A
                             {20, 40, 0xFF0000}, // the arrow to B
                             {70, 19, 0x00FF00}, // the disk at C
                             {60, 50, 0}});

    TBlack p(60, 50);
    p.Surface.DrawLogoPlaceholder(10, 50, 10, 40, 1.0f);
    EXPECT_NE(p.Surface.GetPixel(30, 25), 0u);
    EXPECT_NE(p.Surface.GetPixel(30, 10), 0u);
    EXPECT_NE(p.Surface.GetPixel(50, 25), 0u);
    EXPECT_EQ(p.Surface.GetPixel(20, 20), 0u);
    EXPECT_TRUE(UnchangedOutside(p.Surface, 0, 9, 51, 9, 41));

    int32_t x1 = 0, y1 = 0, x2 = 100, y2 = 40;
    SquareRect(x1, y1, x2, y2);
    EXPECT_EQ((std::vector<int32_t>{x1, y1, x2, y2}), (std::vector<int32_t>{30, 0, 70, 40}));
    x1 = 0, y1 = 0, x2 = 40, y2 = 100;
    SquareRect(x1, y1, x2, y2);
    EXPECT_EQ((std::vector<int32_t>{x1, y1, x2, y2}), (std::vector<int32_t>{0, 30, 40, 70}));
    const TPoint o = SegmentOffset(0, 0, 30, 40, 10);
    EXPECT_EQ(o.x, 6);
    EXPECT_EQ(o.y, 8);
    const TVec2 n = Vec2Normalize(Vec2Set(3, 4));
    EXPECT_FLOAT_EQ(n.X, 0.6f);
    EXPECT_FLOAT_EQ(Vec2Perp(n).X, -0.8f);
    EXPECT_FLOAT_EQ(Vec2AddScaled(Vec2Add(n, n), n, 2).Y, 3.2f);
}

} // namespace img32_shapes_test
} // namespace ov
