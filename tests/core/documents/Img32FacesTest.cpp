#include "documents/drawing/Img32Faces.h"

#include "base/Colors.h"
#include "core/documents/SurfaceTestSupport.h"
#include "documents/drawing/Img32Shapes.h"
#include "documents/drawing/TImg32.h"
#include "vcl/SystemColors.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace ov {
namespace img32_faces_test {

using test::Dump;
using test::ExpectPixels;
using TPlain = test::TFilledSurface;
using test::kAllStorages;
using test::NameOf;
using test::TStorage;
using test::TSurface;

TEST(Img32FacesTest, CompassLettersAsTheyLook)
{
    // Rows from the top (row 6) down to row 0.
    const std::pair<char, std::vector<std::string>> letters[] = {
        {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
        {'N', {"#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"}},
        {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
        {'W', {"#...#", "#...#", "#.#.#", "#.#.#", "#.#.#", "#.#.#", ".#.#."}},
    };
    for (const auto& [letter, rows] : letters) {
        TPlain s(9, 11, 0);
        DrawCompassLetter(s.Surface, letter, 2, 3, 0xFFFFFF);
        for (int32_t y = 0; y < 11; ++y) {
            for (int32_t x = 0; x < 9; ++x) {
                const int32_t u = x - 2, v = y - 3;
                const bool set = u >= 0 && u < 5 && v >= 0 && v < 7 &&
                                 rows[static_cast<size_t>(6 - v)][static_cast<size_t>(u)] == '#';
                ASSERT_EQ(s.Surface.GetPixel(x, y), set ? 0xFFFFFFu : 0u) << letter << " " << x << " " << y;
            }
        }
    }
    TPlain s(9, 11, 0);
    DrawCompassLetter(s.Surface, 'X', 2, 3, 0xFFFFFF);
    EXPECT_EQ(Dump(s.Surface), std::vector<uint32_t>(99, 0u));
}

TEST(Img32FacesTest, DirectionArrows)
{
    TPlain s(100, 100, 0x123456);
    for (const char* letter : {"X", "", "e", "NE"})
        s.Surface.DrawDirectionArrow(letter);
    EXPECT_EQ(Dump(s.Surface), std::vector<uint32_t>(10000, 0x123456u));
    struct TCase
    {
        const char* letter;
        int32_t tipX, tipY, backX, backY;
    };
    const TCase cases[] = {
        {"E", 84, 50, -1, 0}, {"W", 16, 50, 1, 0}, {"N", 50, 16, 0, 1}, {"S", 50, 84, 0, -1}};
    for (const TCase& c : cases) {
        TPlain a(100, 100, 0);
        a.Surface.DrawDirectionArrow(c.letter);
        // The soft disk 6 pixels behind the tip adds (256 - 6 * 256 / 13) * 0.3.
        EXPECT_EQ(a.Surface.GetPixel(c.tipX, c.tipY), ColorAddScaled(0x904000, 0xD07000, 41)) << c.letter;
        // Ten pixels back the head is 21 pixels wide, its edges darker.
        const int32_t bx = c.tipX + 10 * c.backX, by = c.tipY + 10 * c.backY;
        const int32_t ax = c.backY, ay = c.backX;
        EXPECT_NE(a.Surface.GetPixel(bx + 10 * ax, by + 10 * ay), 0u);
        EXPECT_EQ(a.Surface.GetPixel(bx + 10 * ax, by + 10 * ay),
                  a.Surface.GetPixel(bx - 10 * ax, by - 10 * ay));
        // Beyond the tip only the soft disk, 7 pixels from its centre.
        EXPECT_EQ(a.Surface.GetPixel(c.tipX - c.backX, c.tipY - c.backY), ColorAddScaled(0, 0xD07000, 35));
    }
}

TEST(Img32FacesTest, BarMeter)
{
    const uint32_t top = 0x20A040, bottom = 0x102080;
    TPlain s(60, 102, 0);
    s.Surface.DrawBarMeter(1, 4, top, bottom, 0, false);
    // Level 0 still draws round(0.05 * 100) = 5 rows: 2 .. 5, at x 19 .. 26.
    for (int32_t y = 0; y < 102; ++y) {
        for (int32_t x = 0; x < 60; ++x) {
            const bool bar = y >= 2 && y <= 5 && x >= 19 && x <= 26;
            ASSERT_EQ(s.Surface.GetPixel(x, y) != 0, bar) << x << " " << y;
        }
    }
    const uint32_t row3 = ColorBlend(top, bottom, 154);
    EXPECT_EQ(s.Surface.GetPixel(22, 3), row3);
    EXPECT_EQ(s.Surface.GetPixel(19, 3), ColorAdd(row3, 0x1C1C1C));
    EXPECT_EQ(s.Surface.GetPixel(26, 3), ColorSub(row3, 0x101010));
    EXPECT_EQ(s.Surface.GetPixel(22, 2), ColorSub(ColorBlend(top, bottom, 102), 0x0A0A0A));
    EXPECT_EQ(s.Surface.GetPixel(22, 5), ColorAdd(top, 0x1C1C1C));

    TPlain z(60, 40, 0x00777777);
    z.Surface.DrawBarMeter(1, 0, top, bottom, 0.5, false);
    z.Surface.DrawBarMeter(1, -3, top, bottom, 0.5, true);
    TPlain low(60, 22, 0x00777777);
    low.Surface.DrawBarMeter(0, 4, top, bottom, 0, false);
    EXPECT_EQ(Dump(z.Surface), std::vector<uint32_t>(2400, 0x00777777u));
    EXPECT_EQ(Dump(low.Surface), std::vector<uint32_t>(60 * 22, 0x00777777u));
    TPlain m(60, 40, 0x00FFFFFF);
    m.Surface.DrawBarMeter(2, 4, top, bottom, 0.5, true);
    EXPECT_NE(m.Surface.GetPixel(45, 20), 0x00FFFFFFu);
    EXPECT_EQ(m.Surface.GetPixel(45, 1), 0x00FFFFFFu);
}

TEST(Img32FacesTest, MarkersAndTargets)
{
    struct TCase
    {
        int32_t x, y, red;
        uint32_t want;
    };
    // Clamped into 1 .. Width - 4: light green; else a grey from the red byte.
    const TCase cases[] = {{-5, -5, 16, 0x90E090},
                           {18, 3, 16, 0x90E090},
                           {5, 5, 16, 0x949494},
                           {5, 5, 200, 0xF0F0F0},
                           {5, 5, 250, 0xFFFFFF}};
    for (const TCase& c : cases) {
        TPlain s(20, 20, static_cast<uint32_t>(c.red) << 16);
        s.Surface.DrawCursorMarker(c.x, c.y, 3, false, 0);
        const int32_t cx = std::max(1, std::min(c.x, 16)), cy = std::max(1, std::min(c.y, 16));
        for (int32_t y = 0; y < 20; ++y)
            for (int32_t x = 0; x < 20; ++x) {
                const bool in = x >= cx && x < cx + 3 && y >= cy && y < cy + 3;
                ASSERT_EQ(s.Surface.GetPixel(x, y), in ? c.want : static_cast<uint32_t>(c.red) << 16)
                    << x << " " << y;
            }
    }
    TPlain coloured(30, 30, 0);
    coloured.Surface.DrawCursorMarker(10, 10, 3, true, 0x2040FF);
    EXPECT_EQ(coloured.Surface.GetPixel(11, 11), ColorAddScaled(0x2040FF, 0x2040FF, 154));
    EXPECT_EQ(coloured.Surface.GetPixel(11, 25), 0u);

    TPlain t(40, 40, 0x00FFFFFF), bare(40, 40, 0x00FFFFFF);
    t.Surface.DrawCrossTarget(1000, 3, 5, 5, 20, false, false);
    bare.Surface.DrawCrossTarget(1000, 3, 5, 5, 20, false, true);
    const std::pair<std::pair<int32_t, int32_t>, uint32_t> layout[] = {
        {{5, 5}, 0},          {{7, 7}, 0},         {{12, 5}, 0x242424}, {{5, 12}, 0x242424},
        {{10, 12}, 0x505050}, {{15, 7}, 0x383838}, {{5, 15}, 0x383838}, {{12, 12}, 0x242424},
        {{24, 24}, 0},        {{25, 25}, 0xFFFFFF}};
    for (const auto& [at, want] : layout)
        EXPECT_EQ(bare.Surface.GetPixel(at.first, at.second), want) << at.first << " " << at.second;
    // The offset is held at the square's edge: the point lies at (25, 8).
    EXPECT_EQ(t.Surface.GetPixel(25, 8), ColorAddScaled(0x909090, 0xFF9030, 154));
    EXPECT_EQ(t.Surface.GetPixel(25, 25), 0x00FFFFFFu);
    TPlain alt(40, 40, 0);
    alt.Surface.DrawCrossTarget(-50, -50, 5, 5, 20, true, false);
    EXPECT_EQ(alt.Surface.GetPixel(4, 4), ColorAddScaled(0x909090, 0x3090FF, 154));
}

TEST(Img32FacesTest, BevelsButtonsStripesAndTiles)
{
    TPlain s(10, 10, 0);
    s.Surface.BevelRect(1, 1, 5, 4, 0x202020, 0xE0E0E0);
    const uint32_t mean = ColorBlend(0x202020, 0xE0E0E0, 128);
    ExpectPixels(s.Surface, {{1, 1, mean},
                             {5, 4, mean},
                             {3, 1, 0x202020},
                             {5, 1, 0x202020},
                             {5, 2, 0x202020},
                             {3, 4, 0xE0E0E0},
                             {1, 4, 0xE0E0E0},
                             {3, 2, 0}});

    const uint32_t c = 0x808080;
    TPlain plain(40, 20, 0), right(40, 20, 0), left(40, 20, 0);
    plain.Surface.DrawButtonFace(10, 5, 20, 11, c, 2);
    right.Surface.DrawButtonFace(10, 5, 20, 11, c, 0);
    left.Surface.DrawButtonFace(10, 5, 20, 11, c, 1);
    ExpectPixels(plain.Surface, {{15, 8, c},
                                 {10, 5, ColorBlend(ColorSub(c, 0x3C3C3C), ColorSub(c, 0x242424), 128)},
                                 {11, 6, ColorBlend(ColorSub(c, 0x181818), ColorAdd(c, 0x141414), 128)},
                                 {30, 10, 0}});
    // ym = 5 + (11 - 5) div 2 = 8: the arrows reach beyond the button.
    ExpectPixels(right.Surface,
                 {{30, 10, c}, {31, 9, ColorSub(c, 0x424242)}, {29, 10, c}, {29, 8, ColorSub(c, 0x141414)}});
    ExpectPixels(left.Surface, {{9, 10, c}, {7, 10, ColorSub(c, 0x343434)}, {8, 10, ColorAdd(c, 0x0A0A0A)}});

    TPlain st(50, 25, 0);
    st.Surface.DrawStripes(c);
    ExpectPixels(st.Surface, {{20, 5, ColorSub(c, 0x0C0C0C)},
                              {20, 20, ColorSub(c, 0x0C0C0C)},
                              {20, 7, c},
                              {20, 0, 0xA0A0A0},
                              {20, 24, 0x606060},
                              {20, 1, ColorSub(c, 0x060606)}});

    // Tiles of 8 pixels darkening away from the central tile (4, 3), each
    // bevelled; the rings leave the central tile's middle alone.
    TPlain t(64, 48, 0);
    t.Surface.DrawTileBackground(2, 2, 1, 8);
    ExpectPixels(t.Surface, {{36, 28, 0xEBEBEB},
                             {3, 3, 0xD7D7D7},
                             {0, 0, 0xD7D7D7 - 0x121212},
                             {7, 3, 0xD7D7D7 + 0x090909},
                             {1, 3, 0xD7D7D7 - 0x040404},
                             {6, 3, 0xD7D7D7 + 0x040404}});
    // Tile (4, 5) alone would be 0xE3E3E3 there; the inner ring tints it.
    const uint32_t ringed = t.Surface.GetPixel(36, 43);
    EXPECT_NE(ringed, 0xE3E3E3u);
    EXPECT_GT(ringed >> 16 & 0xFF, ringed & 0xFF);
    TPlain none(64, 48, 0x00010203);
    none.Surface.DrawTileBackground(20, 2, 1, 1);
    none.Surface.DrawTileBackground(2, 2, 1, 0);
    EXPECT_EQ(Dump(none.Surface), std::vector<uint32_t>(64 * 48, 0x00010203u));
}

TEST(Img32FacesTest, DialAndPanels)
{
    const uint32_t bg = 0x303030;
    for (const bool active : {true, false}) {
        const uint32_t c = active ? SwapRB(BlueTextColor()) : SysColorToPixel(vcl::COLOR_GRAYTEXT);
        TPlain d(40, 40, 0), turned(40, 40, 0);
        d.Surface.DrawDialFace(bg, 0, active);
        turned.Surface.DrawDialFace(bg, 90, active);
        // Frames over 5 .. 34 by 11 .. 28, turned upright by a quarter turn.
        EXPECT_EQ(d.Surface.GetPixel(5, 15), c);
        EXPECT_EQ(d.Surface.GetPixel(6, 15), c);
        EXPECT_EQ(d.Surface.GetPixel(8, 15), bg);
        EXPECT_EQ(turned.Surface.GetPixel(5, 15), bg);
        EXPECT_EQ(turned.Surface.GetPixel(11, 15), c);
        EXPECT_NE(d.Surface.GetPixel(20, 5), bg); // the dotted cross
        EXPECT_NE(d.Surface.GetPixel(30, 20), bg);
        EXPECT_EQ(d.Surface.GetPixel(30, 5), bg);
    }

    const uint32_t s = SysColorToPixel(vcl::COLOR_BTNFACE), color = 0x336699;
    TPlain f(40, 40, 0);
    f.Surface.DrawPanelBackground(color, vcl::COLOR_BTNFACE, true);
    const uint32_t light0 = ColorSub(s, 0x303030);
    EXPECT_EQ(f.Surface.GetPixel(20, 20), color);
    EXPECT_EQ(f.Surface.GetPixel(20, 39), light0);
    EXPECT_EQ(f.Surface.GetPixel(0, 0), light0);
    EXPECT_EQ(f.Surface.GetPixel(39, 39), light0);
    EXPECT_EQ(f.Surface.GetPixel(39, 0), ColorSub(light0, 0x282828));
    uint32_t light1 = color;
    BlendColor256(light1, 0xFFFFFF, 50);
    EXPECT_EQ(f.Surface.GetPixel(20, 38), ColorAdd(light1, 0x181818));
    EXPECT_EQ(f.Surface.GetPixel(20, 1), ColorSub(color, 0x1C1C1C));
    EXPECT_EQ(f.Surface.GetPixel(2, 20), [&] {
        uint32_t l = color;
        BlendColor256(l, 0xFFFFFF, 25);
        return ColorAdd(l, 0x080808);
    }());

    TPlain w(40, 40, 0);
    w.Surface.DrawPanelBackground(color, vcl::COLOR_BTNFACE, false);
    EXPECT_EQ(w.Surface.GetPixel(20, 20), color);
    EXPECT_EQ(w.Surface.GetPixel(5, 5), s);
    EXPECT_EQ(w.Surface.GetPixel(20, 25), ColorSub(s, 0x282828));
    EXPECT_EQ(w.Surface.GetPixel(14, 20), ColorSub(s, 0x282828));
    EXPECT_EQ(w.Surface.GetPixel(20, 14), ColorAdd(ColorSub(s, 0x282828), 0x303030));
    EXPECT_EQ(w.Surface.GetPixel(25, 20), ColorAdd(ColorSub(s, 0x282828), 0x303030));
    EXPECT_EQ(w.Surface.GetPixel(20, 1), ColorSub(s, 0x1C1C1C));
}

// Everything draws the same picture on plain memory, an own bitmap and an
// attached bitmap (whose rows run top-down in memory).
TEST(Img32FacesTest, EveryRoutineDrawsAlikeOnEveryStorage)
{
    TImg32 logo(false);
    logo.SetSize(12, 10);
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 12; ++x)
            logo.SetPixel(x, y,
                          (static_cast<uint32_t>((x * 37 + y * 91) & 0xFF) << 24 | 0x00FF8040u) ^
                              static_cast<uint32_t>(x * y));
    const auto scene = [&](TImg32& s) {
        s.DrawTileBackground(2, 2, 1, 8);
        InitLineShape(3, 4, 60, 40, 0xFF0000, 3).Draw(s, 0.8f);
        InitRulerShape(5, 45, 65, 30, 0x00FF00, 2, 5).Draw(s, 0.9f);
        InitEllipseShape(10, 5, 50, 35, 0x0000FF, 3, false).Draw(s, 0.7f);
        InitDiskShape(40.5f, 20.25f, 0xFFFF00, 4).Draw(s, 1.0f);
        InitBoxShape(2, 2, 30, 25, 0xFF00FF, 2, false, true).Draw(s, 0.5f);
        InitCrossShape(30, 10, 60, 40, 0x00FFFF, 3, true, true, true, false).Draw(s, 1.0f);
        InitSelectionFrame(20, 15, 40, 30, 0xE0E0E0, 0x909090).Draw(s, 8);
        s.FillRoundBox(8, 30, 30, 44, 0x102030, 100, 1);
        s.MarkBrushLine(2, 40, 25, 45, 3, true);
        s.DrawMeasureArrow(800, {10, 10}, {50, 12}, {20, 40}, {60, 30}, true, true, 0x0000FF, 0x00FF00);
        s.DrawLineDots(1.5, 2.25, 66.5, 47.75, 0xFFFFFF, 0.6f, true, false, 0);
        s.DrawLineDots(66.5, 2.25, 1.5, 47.75, 0xFFFFFF, 0.6f, false, true, 0.8f);
        s.DrawEllipseDots(35, 25, 18.5, 0.6, 0.4, 0xFFE0C0, 0.8f, true);
        s.DrawLineDotsLinear(3.5f, 47.5f, 66.25f, 1.75f, 0xC0FFC0, 0.5f);
        s.DrawStarByColorIndex(12, 30, 1.2, 5.0, 200, 40);
        s.DrawStar(55, 8, 0xFFFFFF, 1.5, 0);
        s.DrawPhaseDisk(52, 38, 8, 0.3, 1.0);
        s.DrawPhaseDiskBright(18, 12, 6, 0.7, -0.5);
        s.DrawBodyDisk(62, 44, 9.5f);
        s.FillDiskSoft(30, 30, 9, 0x4080FF, 0.7f);
        s.DrawButtonFace(40, 3, 20, 9, 0x909090, 0);
        s.DrawBarMeter(1, 5, 0x20A040, 0x102080, 0.6, false);
        s.DrawBarMeter(3, 5, 0x20A040, 0x102080, 0.6, true);
        s.DrawCursorMarker(64, 47, 3, true, 0x80FF80);
        s.DrawCrossTarget(3, 30, 44, 28, 16, true, false);
        s.DrawDirectionArrow("S");
        DrawCompassLetter(s, 'W', 60, 20, 0xFFFFFF);
        logo.DrawScaledTo(s, 20, 20, 0.7f, 1.6f, true);
        logo.DrawCenteredTo(s, 50, 10, 0.9f, false);
        s.ShiftSubPixel(0.5, -0.35, true);
        s.ShiftInt(-2, 3);
        s.ShiftSubPixel(-1.25, 0.5, false);
    };
    std::vector<uint32_t> first, halves, turned;
    for (const TStorage st : kAllStorages) {
        TSurface t(st, 70, 50);
        t.Surface.Fill(0x00203040);
        scene(t.Surface);
        TImg32 half(false), affine(false);
        half.SetSize(35, 25);
        affine.SetSize(33, 27);
        t.Surface.HalveTo(half);
        std::vector<uint32_t> h = Dump(half);
        t.Surface.HalveLinearTo(half);
        for (const uint32_t p : Dump(half))
            h.push_back(p);
        t.Surface.AffineTo(affine, 0.9f, 0.2f, -0.3f, 1.1f, 3.5f, 2.25f, true);
        std::vector<uint32_t> r = Dump(affine);
        t.Surface.RotateScaleTo(affine, 0.7f, 1.4f, false);
        for (const uint32_t p : Dump(affine))
            r.push_back(p);
        if (first.empty()) {
            first = Dump(t.Surface);
            halves = h;
            turned = r;
            continue;
        }
        EXPECT_EQ(Dump(t.Surface), first) << NameOf(st);
        EXPECT_EQ(h, halves) << NameOf(st);
        EXPECT_EQ(r, turned) << NameOf(st);
    }
    for (const TStorage st : kAllStorages) {
        TSurface dial(st, 40, 40), panel(st, 40, 40), plainDial(TStorage::Plain, 40, 40),
            plainPanel(TStorage::Plain, 40, 40);
        dial.Surface.DrawDialFace(0x303030, 33, true);
        plainDial.Surface.DrawDialFace(0x303030, 33, true);
        panel.Surface.DrawPanelBackground(0x336699, vcl::COLOR_BTNFACE, false);
        plainPanel.Surface.DrawPanelBackground(0x336699, vcl::COLOR_BTNFACE, false);
        EXPECT_EQ(Dump(dial.Surface), Dump(plainDial.Surface)) << NameOf(st);
        EXPECT_EQ(Dump(panel.Surface), Dump(plainPanel.Surface)) << NameOf(st);
    }
}

} // namespace img32_faces_test
} // namespace ov
