#include "documents/drawing/Img32Linear.h"

#include "base/Colors.h"
#include "core/documents/SurfaceTestSupport.h"
#include "documents/drawing/TImg32.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>
#include <random>
#include <vector>

namespace ov {
namespace img32_linear_test {

using test::CountChanged;
using test::Dump;
using TFilled = test::TFilledSurface;

int32_t ChannelOf(uint32_t p, int32_t shift)
{
    return static_cast<int32_t>(p >> shift & 0xFFu);
}

// The pixels of A and B that differ, within columns 0 .. Right and rows
// 0 .. Top.
int32_t Differences(const TImg32& a, const TImg32& b, int32_t right, int32_t top)
{
    int32_t n = 0;
    for (int32_t y = 0; y <= top; ++y)
        for (int32_t x = 0; x <= right; ++x)
            n += a.GetPixel(x, y) != b.GetPixel(x, y);
    return n;
}

TEST(Img32LinearTest, GammaTablesAndTheirBlends)
{
    const TGammaTables& t = GammaTables();
    struct TValue
    {
        int32_t got, want;
    };
    const TValue values[] = {
        {t.Lin[0], 0}, {t.Lin[128], 899},  {t.Lin[255], 4095},
        {t.Enc[0], 0}, {t.Enc[4095], 255}, {t.Enc[2048], 186},
    };
    for (const TValue& v : values)
        EXPECT_EQ(v.got, v.want);
    for (int32_t i = 1; i < 256; ++i)
        ASSERT_GE(t.Lin[static_cast<size_t>(i)], t.Lin[static_cast<size_t>(i) - 1]);

    // Half white over black is 186 in linear light, not 128.
    TFilled s(3, 3, 0xFF000000u);
    s.Surface.BlendPixelLinear(1, 1, 0xFFFFFF, 0.5f);
    EXPECT_EQ(s.Surface.GetPixel(1, 1), 0x00BABABAu);
    s.Surface.BlendPixelLinear(0, 0, 0x123456, 1.0f);
    EXPECT_EQ(s.Surface.GetPixel(0, 0), 0x123456u);
    s.Surface.BlendPixelLinear(2, 2, 0xFFFFFF, 0.0001f);
    s.Surface.BlendPixelLinear(3, 2, 0xFFFFFF, 1.0f);
    EXPECT_EQ(s.Surface.GetPixel(2, 2), 0xFF000000u);

    // Two adds of half the light equal one of all of it, up to rounding.
    for (const uint32_t color : {0x808080u, 0x40C0FFu, 0x202020u}) {
        uint32_t twice = 0, once = 0;
        AddLightPixel(twice, color, 2048);
        AddLightPixel(twice, color, 2048);
        AddLightPixel(once, color, 4096);
        for (const int32_t shift : {0, 8, 16})
            EXPECT_LE(std::abs(ChannelOf(twice, shift) - ChannelOf(once, shift)), 1) << std::hex << color;
    }
    uint32_t p = 0x00F0F0F0u;
    AddLightPixel(p, 0xFFFFFF, 99999);
    EXPECT_EQ(p, 0x00FFFFFFu);
    p = 0x00102030u;
    AddLightPixel(p, 0xFFFFFF, 0);
    BlendLightPixel(p, 0xFFFFFF, 0);
    EXPECT_EQ(p, 0x00102030u);
    BlendLightPixel(p, 0xFFFFFF, 4096);
    EXPECT_EQ(p, 0x00FFFFFFu);
}

TEST(Img32LinearTest, SoftDotsSpreadOverTheirBlock)
{
    const TGammaTables& t = GammaTables();
    TFilled s(8, 8, 0);
    s.Surface.AddSoftDot(2.25f, 3.5f, 1.0f, 0xFFFFFF);
    // 1/512 pixel: fx = 128, fy = 256; weights (511 - f) or f, product shr 18.
    const auto grey = [&](int32_t a) { return t.Enc[static_cast<size_t>((4095 * a) >> 12)] * 0x010101u; };
    EXPECT_EQ(s.Surface.GetPixel(2, 3), grey(383 * 255 * 4096 >> 18));
    EXPECT_EQ(s.Surface.GetPixel(3, 3), grey(128 * 255 * 4096 >> 18));
    EXPECT_EQ(s.Surface.GetPixel(2, 4), grey(383 * 256 * 4096 >> 18));
    EXPECT_EQ(s.Surface.GetPixel(3, 4), grey(128 * 256 * 4096 >> 18));
    EXPECT_EQ(CountChanged(s.Surface, 0), 4);
    // Amounts above 2 do not overflow: the corner pixel saturates.
    TFilled big(8, 8, 0);
    big.Surface.AddSoftDot(2.0f, 3.0f, 3.0f, 0xFFFFFF);
    EXPECT_EQ(big.Surface.GetPixel(2, 3), 0x00FFFFFFu);
    EXPECT_EQ(CountChanged(big.Surface, 0), 1);
    // The block must lie inside: at Width - 1.2 it does (columns 6 and 7),
    // at Width - 0.8 it would need column 8.
    TFilled inside(8, 8, 0);
    inside.Surface.AddSoftDot(8 - 1.2f, 5.5f, 1, 0xFFFFFF);
    EXPECT_EQ(CountChanged(inside.Surface, 0), 4);
    EXPECT_NE(inside.Surface.GetPixel(7, 5), 0u);
    TFilled edge(8, 8, 0);
    for (const auto& [x, y] :
         std::vector<std::pair<float, float>>{{8 - 0.8f, 5}, {3, 7.5f}, {-0.01f, 3}, {3, -1}}) {
        edge.Surface.AddSoftDot(x, y, 1, 0xFFFFFF);
        edge.Surface.BlendSoftDot(x, y, 1, 0xFFFFFF);
    }
    edge.Surface.AddSoftDot(3, 3, 0, 0xFFFFFF);
    EXPECT_EQ(CountChanged(edge.Surface, 0), 0);
}

TEST(Img32LinearTest, GlowAddsRoundedAndLiftsBlueWithoutRed)
{
    struct TCase
    {
        uint32_t pixel, color;
        float strength;
        uint32_t want;
    };
    const TCase cases[] = {
        // 3 * 128 / 256 = 1.5 -> 2, 5 * 128 / 256 = 2.5 -> 2 (halves to even); blue shr 8.
        {0, 0x030564, 0.5f, 0x020232},
        // No red: blue 50 lifted by three quarters.
        {0, 0x000464, 0.5f, 0x000257},
        {0x00F0F0F0, 0xFFFFFF, 1.0f, 0xFFFFFF},
        {0x7F102030, 0x000000, 1.0f, 0x7F102030},
    };
    for (const TCase& c : cases) {
        TFilled s(2, 2, c.pixel);
        s.Surface.AddGlowPixel(1, 1, c.color, c.strength);
        s.Surface.AddGlowPixel(2, 1, c.color, c.strength);
        EXPECT_EQ(s.Surface.GetPixel(1, 1), c.want) << std::hex << c.color;
        EXPECT_EQ(s.Surface.GetPixel(0, 1), c.pixel);
    }
}

TEST(Img32LinearTest, StarColoursAndTints)
{
    EXPECT_EQ(StarColorOfIndex(-1), 0x20C8FFu);
    EXPECT_EQ(StarColorOfIndex(0.65), 0xFDFDE8u);
    EXPECT_EQ(StarColorOfIndex(3.0), 0xFFA060u);
    EXPECT_EQ(SaturateColor(0xFFA060, 255) & 0xFF, 0u);
    EXPECT_EQ(SaturateColor(0xFFA060, 255), 0xFF4100u);
    EXPECT_EQ(SaturateColor(0xFFA060, 128), 0xFFA060u);
    EXPECT_EQ(DesaturateColor(0xFFA060, 0), 0xB5B5B5u);
    // Tint 128 keeps the table's colour.
    TFilled a(20, 20, 0), b(20, 20, 0);
    a.Surface.DrawStarByColorIndex(10, 10, 0.65, 6.0, 128, 30);
    b.Surface.DrawStar(10, 10, 0xFDFDE8, 6.0, 30);
    EXPECT_EQ(Dump(a.Surface), Dump(b.Surface));
    a.Surface.Fill(0);
    b.Surface.Fill(0);
    a.Surface.DrawStarByColorIndex(10, 10, 0.65, 6.0, 0, 0);
    b.Surface.DrawStar(10, 10, DesaturateColor(0xFDFDE8, 0), 6.0, 0);
    EXPECT_EQ(Dump(a.Surface), Dump(b.Surface));
}

TEST(Img32LinearTest, StarsSmallAndAsDisks)
{
    // Size 1: the small star of amount (s / 2 + s^2 / 2) 2.2 = 8 / 11.
    TFilled a(9, 9, 0), b(9, 9, 0);
    a.Surface.DrawStar(4, 4, 0xFFE0C0, 1.0, 0);
    b.Surface.DrawStarSmall(4, 4, 0xFFE0C0, 8.0f / 11.0f);
    EXPECT_EQ(Dump(a.Surface), Dump(b.Surface));
    EXPECT_EQ(CountChanged(a.Surface, 0), 9);
    EXPECT_EQ(a.Surface.GetPixel(3, 4), a.Surface.GetPixel(4, 5));
    EXPECT_EQ(a.Surface.GetPixel(3, 3), a.Surface.GetPixel(5, 5));

    // Size 4: radius 3.5, set within 2.5, the rim blended by its distance.
    TFilled d(15, 15, 0x00202020), rim(1, 1, 0x00202020);
    d.Surface.DrawStar(7, 7, 0x00FF8000, 4.0, 0);
    rim.Surface.BlendPixelLinear(0, 0, 0x00FF8000, 0.5f);
    EXPECT_EQ(d.Surface.GetPixel(7, 7), 0x00FF8000u);
    EXPECT_EQ(d.Surface.GetPixel(9, 7), 0x00FF8000u);
    EXPECT_EQ(d.Surface.GetPixel(10, 7), rim.Surface.GetPixel(0, 0));
    EXPECT_EQ(d.Surface.GetPixel(4, 7), rim.Surface.GetPixel(0, 0));
    EXPECT_EQ(d.Surface.GetPixel(7, 4), rim.Surface.GetPixel(0, 0));
    EXPECT_EQ(d.Surface.GetPixel(11, 7), 0x00202020u);

    // A glow reaches round(h - 0.75) pixels, the same above and below.
    TFilled g(31, 31, 0);
    g.Surface.DrawGlow(15, 15, 0xFFFFFF, 4.0f, 1.0f);
    EXPECT_EQ(g.Surface.GetPixel(15, 15), 0x5F5F5Fu);
    EXPECT_EQ(g.Surface.GetPixel(15, 21), g.Surface.GetPixel(15, 9));
    EXPECT_NE(g.Surface.GetPixel(15, 21), 0u);
    EXPECT_EQ(g.Surface.GetPixel(22, 15), 0u);
    EXPECT_EQ(g.Surface.GetPixel(15, 22), 0u);
}

TEST(Img32LinearTest, Disks)
{
    TFilled s(40, 40, 0);
    s.Surface.DrawDisk(20, 20, 0xFFFFFF, 1);
    s.Surface.DrawDisk(20, 20, 0xFFFFFF, 10001);
    s.Surface.DrawDisk(-1000000000, 20, 0xFFFFFF, 10000);
    EXPECT_EQ(CountChanged(s.Surface, 0), 0);
    s.Surface.DrawDisk(20, 20, 0xFFFFFF, 5);
    EXPECT_EQ(s.Surface.GetPixel(24, 20), 0xFFFFFFu);
    EXPECT_EQ(s.Surface.GetPixel(26, 20), 0u);
    EXPECT_EQ(s.Surface.GetPixel(20, 15), 0u); // distance 5: opacity 0

    // Additive soft disk: full colour at the centre, nothing at the rim.
    TFilled f(30, 30, 0);
    f.Surface.FillDiskSoft(15, 15, 10, 0xFFFFFF, 1.0f);
    EXPECT_EQ(f.Surface.GetPixel(15, 15), 0xFFFFFFu);
    EXPECT_EQ(f.Surface.GetPixel(25, 15), 0u);
    EXPECT_EQ(f.Surface.GetPixel(20, 15), ColorAddScaled(0, 0xFFFFFF, 128));
    f.Surface.Fill(0);
    f.Surface.FillDiskSoft(15, 15, 10, 0xFFFFFF, 0);
    EXPECT_EQ(CountChanged(f.Surface, 0), 0);

    // The Sun: a plain disk when large; spikes and a disk over them when not.
    TFilled sun(100, 100, 0), disk(100, 100, 0);
    sun.Surface.DrawBodyDisk(50, 50, 40);
    disk.Surface.DrawDisk(50, 50, 0xFFFFD0, 40);
    EXPECT_EQ(Dump(sun.Surface), Dump(disk.Surface));
    sun.Surface.Fill(0);
    sun.Surface.DrawBodyDisk(50, 50, 1.9f);
    EXPECT_EQ(CountChanged(sun.Surface, 0), 0);
    sun.Surface.DrawBodyDisk(50, 50, 12);
    EXPECT_EQ(sun.Surface.GetPixel(50, 50), 0xFFFFD0u);
    EXPECT_NE(sun.Surface.GetPixel(65, 50), 0u); // along a spike
    EXPECT_NE(sun.Surface.GetPixel(50, 35), 0u);
    EXPECT_NE(sun.Surface.GetPixel(60, 60), 0u); // along a diagonal spike
    EXPECT_EQ(sun.Surface.GetPixel(64, 56), 0u); // between spikes
}

TEST(Img32LinearTest, PhaseDisks)
{
    struct TCase
    {
        double phase;
        bool bright;
        int32_t east, west; // grey inside the disk, at x > cx and x < cx
    };
    const TCase cases[] = {
        {0.0, false, 120, 120},  {0.25, false, 208, 120}, {0.5, false, 228, 228},
        {0.75, false, 120, 208}, {0.5, true, 245, 245},   {1.0, false, 120, 120},
    };
    for (const TCase& c : cases) {
        TFilled s(64, 64, 0);
        if (c.bright)
            s.Surface.DrawPhaseDiskBright(32, 32, 20, c.phase, 0);
        else
            s.Surface.DrawPhaseDisk(32, 32, 20, c.phase, 0);
        for (int32_t y = 0; y < 64; ++y) {
            for (int32_t x = 0; x < 64; ++x) {
                const double d = std::hypot(x - 32, y - 32);
                if (d > 20) {
                    ASSERT_EQ(s.Surface.GetPixel(x, y), 0u);
                }
                if (d >= 17 || x == 32) continue;
                ASSERT_EQ(s.Surface.GetPixel(x, y),
                          static_cast<uint32_t>(x > 32 ? c.east : c.west) * 0x010101u)
                    << c.phase << " " << x << " " << y;
            }
        }
    }
    TFilled s(10, 10, 0);
    s.Surface.DrawPhaseDisk(5, 5, 1, 0.5, 0);
    s.Surface.DrawPhaseDisk(5, 5, 10001, 0.5, 0);
    EXPECT_EQ(CountChanged(s.Surface, 0), 0);
}

TEST(Img32LinearTest, Halving)
{
    TFilled board(6, 4, 0);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 6; ++x)
            board.Surface.SetPixel(x, y, (x + y) % 2 ? 0x00FFFFFFu : 0u);
    TFilled half(3, 2, 0x12345678u);
    board.Surface.HalveTo(half.Surface);
    EXPECT_EQ(Dump(half.Surface), std::vector<uint32_t>(6, 0x00808080u));
    board.Surface.HalveLinearTo(half.Surface);
    EXPECT_EQ(Dump(half.Surface), std::vector<uint32_t>(6, 0x00BABABAu));

    // Every pixel of a wide surface as Average2x2 gives it; the linear form
    // averages the transparency too.
    TImg32 source(true);
    source.SetSize(39, 11);
    std::mt19937 gen(4);
    std::uniform_int_distribution<uint32_t> pixel;
    for (int32_t y = 0; y < 11; ++y)
        for (int32_t x = 0; x < 39; ++x)
            source.SetPixel(x, y, pixel(gen));
    TFilled target(19, 5, 0), linear(19, 5, 0);
    source.HalveTo(target.Surface);
    source.HalveLinearTo(linear.Surface);
    for (int32_t i = 0; i < 5; ++i) {
        for (int32_t j = 0; j < 19; ++j) {
            ASSERT_EQ(target.Surface.GetPixel(j, i), source.Average2x2(2 * j, 2 * i)) << j << " " << i;
            ASSERT_EQ(linear.Surface.GetPixel(j, i), source.Average2x2Linear(2 * j, 2 * i));
            uint32_t tt = 2;
            for (const auto& [u, v] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 1}})
                tt += source.GetPixel(2 * j + u, 2 * i + v) >> 24;
            ASSERT_EQ(linear.Surface.GetPixel(j, i) >> 24, tt >> 2);
        }
    }
    EXPECT_EQ(target.Surface.GetPixel(0, 0) >> 24, 0u);

    // Nothing under 2 pixels or under twice the target.
    TFilled thin(1, 8, 0x00FFFFFFu), small(5, 5, 0x00FFFFFFu), into(3, 3, 7u), one(1, 1, 7u);
    thin.Surface.HalveTo(one.Surface);
    small.Surface.HalveTo(into.Surface);
    small.Surface.HalveLinearTo(into.Surface);
    EXPECT_EQ(one.Surface.GetPixel(0, 0), 7u);
    EXPECT_EQ(Dump(into.Surface), std::vector<uint32_t>(9, 7u));
}

TEST(Img32LinearTest, DotLinesAndEllipses)
{
    // Bilinear dots about 0.7 pixel apart, the ends at half opacity.
    TFilled s(20, 10, 0);
    s.Surface.DrawLineDotsLinear(2, 5, 17, 5, 0xFFFFFF, 1.0f);
    for (int32_t x = 3; x <= 16; ++x)
        EXPECT_GE(ChannelOf(s.Surface.GetPixel(x, 5), 8), 200) << x;
    EXPECT_EQ(s.Surface.GetPixel(1, 5), 0u);
    EXPECT_EQ(s.Surface.GetPixel(18, 5), 0u);
    EXPECT_EQ(s.Surface.GetPixel(8, 4), 0u);
    EXPECT_EQ(s.Surface.GetPixel(8, 6), 0u);

    // Soft-dot line: the last dot lies more than half a pixel before the end.
    TFilled d(20, 10, 0);
    d.Surface.DrawLineDots(2, 5, 10, 5, 0xFFFFFF, 1.0f, true, false, 0);
    for (int32_t x = 2; x <= 9; ++x)
        EXPECT_NE(d.Surface.GetPixel(x, 5), 0u) << x;
    EXPECT_EQ(d.Surface.GetPixel(10, 5), 0u);
    d.Surface.Fill(0);
    d.Surface.DrawLineDots(2, 5, 14, 5, 0xFFFFFF, 1.0f, true, true, 0);
    EXPECT_EQ(CountChanged(d.Surface, 0), 3); // dots at 2, 6 and 10

    // Fading dots vanish toward the middle of the surface.
    TFilled f(40, 40, 0);
    f.Surface.DrawLineDots(0.5, 20, 38.5, 20, 0xFFFFFF, 1.0f, false, false, 1.0f);
    EXPECT_EQ(f.Surface.GetPixel(20, 20), 0u);
    EXPECT_NE(f.Surface.GetPixel(1, 20), 0u);

    // A dashed circle: dots 0..3 on, 4..7 off.
    TFilled c(60, 60, 0), dashed(60, 60, 0);
    c.Surface.DrawEllipseDots(30, 30, 20, 1, 0, 0xFFFFFF, 1.0f, false);
    dashed.Surface.DrawEllipseDots(30, 30, 20, 1, 0, 0xFFFFFF, 1.0f, true);
    EXPECT_NE(dashed.Surface.GetPixel(50, 30), 0u);
    EXPECT_NE(c.Surface.GetPixel(50, 26), 0u);
    EXPECT_EQ(dashed.Surface.GetPixel(50, 26), 0u);
    EXPECT_GT(CountChanged(c.Surface, 0), CountChanged(dashed.Surface, 0));
    // A flattened ellipse turned a quarter: tall and narrow.
    TFilled e(60, 60, 0);
    e.Surface.DrawEllipseDots(30, 30, 20, 0.5, std::numbers::pi / 2, 0xFFFFFF, 1.0f, false);
    EXPECT_NE(e.Surface.GetPixel(30, 10), 0u);
    EXPECT_EQ(e.Surface.GetPixel(50, 30), 0u);
    EXPECT_NE(e.Surface.GetPixel(40, 30), 0u);
}

// Dot chains visit only the dots near the surface: a small surface shows
// exactly what a large one (which holds the whole figure) shows over it.
TEST(Img32LinearTest, DotChainsClippedToTheSurfaceDrawTheSame)
{
    const auto compare = [](auto draw) {
        TFilled small(60, 40, 0), large(1500, 1300, 0);
        draw(small.Surface);
        draw(large.Surface);
        EXPECT_GT(CountChanged(small.Surface, 0), 20);
        EXPECT_EQ(Differences(small.Surface, large.Surface, 57, 37), 0);
    };
    compare([](TImg32& s) { s.DrawLineDots(-300.3, -100.7, 500.2, 250.9, 0xFFC080, 0.8f, true, false, 0); });
    compare([](TImg32& s) { s.DrawLineDots(900.5, 30.25, -200, 20.5, 0xFFC080, 0.8f, false, true, 0); });
    compare([](TImg32& s) { s.DrawLineDotsLinear(-400.5f, 80.25f, 700.75f, -30.5f, 0x80FF80, 0.7f); });
    compare([](TImg32& s) { s.DrawEllipseDots(500, 400, 610.3, 1, 0, 0xFFFFFF, 0.9f, false); });
    compare([](TImg32& s) { s.DrawEllipseDots(700, 100, 690, 0.35, -0.05, 0xFFFFFF, 0.9f, true); });
    compare([](TImg32& s) { s.DrawEllipseDots(30, 600, 640, 0.02, 1.6, 0xFFFFFF, 0.9f, false); });
}

// An added chain of dots is the soft dots it is made of, one pixel apart
// from its first end while the rest is longer than half a pixel: over a
// coloured background, in any direction, bright enough to saturate.
TEST(Img32LinearTest, AddedDotChainIsItsSoftDots)
{
    struct Case
    {
        double X1, Y1, X2, Y2;
        uint32_t Colour;
        float Strength;
    };
    const Case cases[] = {{3.5, 2.25, 70.75, 50.5, 0xFFC080, 0.8f},
                          {60.2, 1.7, 58.9, 52.3, 0x203040, 1.0f},
                          {70.1, 40.6, 2.3, 38.9, 0xFFFFFF, 1.9f},
                          {30.0, 30.0, 31.2, 30.9, 0x80FF10, 0.5f},
                          {5.0, 50.0, 40.0, 2.0, 0x0000FF, 0.05f}};
    for (const Case& c : cases) {
        TFilled chain(80, 56, 0), dots(80, 56, 0), background(80, 56, 0);
        for (TImg32* s : {&chain.Surface, &dots.Surface, &background.Surface})
            for (int32_t y = 0; y < s->Height; ++y)
                for (int32_t x = 0; x < s->Width; ++x)
                    s->SetPixel(x, y,
                                static_cast<uint32_t>(x * 3) << 16 | static_cast<uint32_t>(y * 4) << 8 |
                                    static_cast<uint32_t>((x * y) & 255));
        chain.Surface.DrawLineDots(c.X1, c.Y1, c.X2, c.Y2, c.Colour, c.Strength, true, false, 0);
        const double len = std::hypot(c.X2 - c.X1, c.Y2 - c.Y1);
        const double ux = (c.X2 - c.X1) / len, uy = (c.Y2 - c.Y1) / len;
        for (int32_t k = 0; len - k > 0.5; ++k)
            dots.Surface.AddSoftDot(static_cast<float>(c.X1 + k * ux), static_cast<float>(c.Y1 + k * uy),
                                    c.Strength, c.Colour);
        EXPECT_GT(Differences(dots.Surface, background.Surface, 79, 55), 0);
        EXPECT_EQ(Differences(chain.Surface, dots.Surface, 79, 55), 0) << c.X1 << " " << c.Y1;
    }
}

// Figures of any size cost only the surface they reach.
TEST(Img32LinearTest, FarFiguresReturnAtOnce)
{
    TFilled s(100, 100, 0);
    s.Surface.DrawLineDots(-1e12, 50, 1e12, 50, 0xFFFFFF, 1, true, false, 0);
    s.Surface.DrawLineDotsLinear(-3e9f, 70.5f, 3e9f, 70.5f, 0xFFFFFF, 1);
    for (int32_t y = 0; y < 100; ++y) {
        for (int32_t x = 0; x < 100; ++x) {
            if (y == 50 || y == 70 || y == 71) continue;
            ASSERT_EQ(s.Surface.GetPixel(x, y), 0u) << x << " " << y;
        }
    }
    EXPECT_NE(s.Surface.GetPixel(40, 50), 0u);
    EXPECT_NE(s.Surface.GetPixel(40, 70), 0u);
    // A circle of radius 1e9 whose rightmost part crosses column 50.
    TFilled c(100, 100, 0);
    c.Surface.DrawEllipseDots(-999999950, 50, 1e9, 1, 0, 0xFFFFFF, 1, false);
    for (int32_t y = 0; y < 100; ++y) {
        for (int32_t x = 0; x < 100; ++x) {
            if (x < 49 || x > 51) {
                ASSERT_EQ(c.Surface.GetPixel(x, y), 0u) << x << " " << y;
            }
        }
        if (y > 1 && y < 98) {
            ASSERT_NE(c.Surface.GetPixel(50, y) | c.Surface.GetPixel(49, y), 0u) << y;
        }
    }
    s.Surface.DrawEllipseDots(0, 0, 1e300, 1, 0, 0xFFFFFF, 1, false);
    s.Surface.DrawLineDots(0, 0, 1e300, 1e300, 0xFFFFFF, 1, true, false, 0);
}

} // namespace img32_linear_test
} // namespace ov
