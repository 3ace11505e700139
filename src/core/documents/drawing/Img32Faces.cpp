/*
 * Paints small interface decorations such as bevels, buttons, a bar meter, a dial and pointers
 * straight into the pixels of a TImg32, without keeping any state between calls. Most routines
 * stack simple fills, lines and single pixels, so a later step covers an earlier one and the order
 * of calls shapes the result. Shades are mostly derived from one base colour by adding or
 * subtracting a packed amount, which lets a face follow the colour it is given. The backgrounds
 * and the dial repaint the whole surface, while the meter, markers and arrows draw over what is
 * already there.
 */
#include "documents/drawing/Img32Faces.h"

#include "base/Colors.h"
#include "base/SliderScales.h"
#include "documents/drawing/Img32Shapes.h"
#include "documents/drawing/TImg32.h"
#include "platform/Processor.h"
#include "vcl/Rounding.h"
#include "vcl/SystemColors.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace ov {

namespace {

// Far coordinates held to the 32-bit range: the drawing routines clip them
// away all the same.
int32_t HeldToInt32(int64_t v)
{
    // Callers form the sum in 64 bits first, so 2147483647 + 10 arrives whole and is held at
    // 2147483647 instead of wrapping round to a negative coordinate.
    return static_cast<int32_t>(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// One stroke of a compass letter.
struct TCompassStroke
{
    bool Horizontal;
    // A row from A to B at Fixed, or a column at Fixed from A to B.
    int8_t A, B, Fixed;
};

struct TCompassGlyph
{
    char Letter;
    // Only this many strokes are drawn. E uses four, and its empty fifth entry would otherwise put
    // a stray dot at (0, 0).
    int32_t Count;
    TCompassStroke Strokes[5];
};

// Each glyph fills a cell 5 columns wide and 7 rows high, with row 0 as the foot of the letter:
// the slant of N runs from (1, 5) down to (3, 3).
constexpr TCompassGlyph kCompassGlyphs[] = {
    {'E', 4, {{false, 0, 6, 0}, {true, 0, 4, 0}, {true, 0, 3, 3}, {true, 0, 4, 6}, {}}},
    {'N', 5, {{false, 0, 6, 0}, {false, 5, 5, 1}, {false, 4, 4, 2}, {false, 3, 3, 3}, {false, 0, 6, 4}}},
    {'S', 5, {{true, 0, 3, 0}, {false, 1, 2, 4}, {true, 1, 3, 3}, {false, 4, 5, 0}, {true, 1, 4, 6}}},
    {'W', 5, {{false, 1, 6, 0}, {false, 0, 0, 1}, {false, 1, 4, 2}, {false, 0, 0, 3}, {false, 1, 6, 4}}},
};

} // namespace

void CompassHStroke(TImg32& surface, int32_t x, int32_t y, int32_t x1, int32_t x2, int32_t r, uint32_t color)
{
    surface.HLine(x + x1, x + x2, y + r, color);
}

void CompassVStroke(TImg32& surface, int32_t x, int32_t y, int32_t c, int32_t y1, int32_t y2, uint32_t color)
{
    surface.VLine(x + c, y + y1, y + y2, color);
}

// The match is case sensitive, and a letter without a glyph draws nothing. (x, y) is the cell's
// corner at column 0, row 0.
void DrawCompassLetter(TImg32& surface, char letter, int32_t x, int32_t y, uint32_t color)
{
    for (const TCompassGlyph& glyph : kCompassGlyphs) {
        if (glyph.Letter != letter) continue;
        for (int32_t k = 0; k < glyph.Count; ++k) {
            const TCompassStroke& s = glyph.Strokes[k];
            if (s.Horizontal)
                CompassHStroke(surface, x, y, s.A, s.B, s.Fixed, color);
            else
                CompassVStroke(surface, x, y, s.Fixed, s.A, s.B, color);
        }
    }
}

// Color1 takes row y and the right column, color2 the far row and the left column. Swapping the
// two turns a raised look into a sunken one.
void TImg32::BevelRect(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t color1, uint32_t color2)
{
    const int32_t right = HeldToInt32(int64_t{x} + w - 1), top = HeldToInt32(int64_t{y} + h - 1);
    HLine(x, right, y, color1);
    VLine(right, y, top, color1);
    HLine(x, right, top, color2);
    VLine(x, y, top, color2);
    // The two colours meet only at (x, y) and (right, top), so just these corners get the
    // half-and-half mix; it must come after the lines, which would overwrite it.
    const uint32_t corner = ColorBlend(color1, color2, 128);
    SetPixel(x, y, corner);
    SetPixel(right, top, corner);
}

// Three pixels, each one row further and s columns across: with s = 1 they are (x, y), (x + 1, y +
// 1) and (x + 2, y + 2).
void TImg32::DiagonalDots(int32_t x, int32_t y, uint32_t color, int32_t s)
{
    for (int32_t i = 0; i < 3; ++i)
        SetPixel(HeldToInt32(int64_t{x} + int64_t{s} * i), HeldToInt32(int64_t{y} + i), color);
}

// Arrow 0 adds a pointer on the right side and 1 on the left; other values give a plain button.
// The pointer reaches three columns outside the given rectangle, up to x + w + 2 or down to x - 3.
void TImg32::DrawButtonFace(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t color, int32_t arrow)
{
    const uint32_t c = color;
    FillRect(x, y, HeldToInt32(int64_t{x} + w - 1), HeldToInt32(int64_t{y} + h - 1), c);
    BevelRect(x, y, w, h, ColorSub(c, 0x3C3C3C), ColorSub(c, 0x242424));
    BevelRect(x + 1, y + 1, w - 2, h - 2, ColorSub(c, 0x181818), ColorAdd(c, 0x141414));
    // Centres the five rows of the pointer: h = 21 gives y + 8, leaving eight rows on either side.
    const int32_t ym = y + (h - 5) / 2;
    if (arrow == 0) {
        const int32_t r = x + w;
        // Repaints the two bevel columns beside the pointer in the face colour, so the button
        // opens into it. This has to follow the bevels.
        FillRect(r - 2, ym, r - 1, ym + 4, c);
        SetPixel(r, ym + 2, c);
        DiagonalDots(r, ym, ColorSub(c, 0x424242), 1);
        DiagonalDots(r + 2, ym + 2, ColorSub(c, 0x424242), -1);
        DiagonalDots(r - 1, ym, ColorSub(c, 0x141414), 1);
        DiagonalDots(r + 1, ym + 2, ColorSub(c, 0x141414), -1);
    } else if (arrow == 1) {
        FillRect(x, ym, x + 1, ym + 4, c);
        SetPixel(x - 1, ym + 2, c);
        DiagonalDots(x - 1, ym, ColorSub(c, 0x343434), -1);
        DiagonalDots(x - 3, ym + 2, ColorSub(c, 0x343434), 1);
        DiagonalDots(x, ym, ColorSub(c, 0x141414), -1);
        DiagonalDots(x - 2, ym + 2, ColorAdd(c, 0x0A0A0A), 1);
    }
}

void TImg32::DrawTileBackground(int32_t a, int32_t b, int32_t c, int32_t t)
{
    // Larger figures get tiles of half the side: a = 4, b = 2 gives 5 and keeps t, while a = 12, b
    // = 2 gives 13 and halves it.
    const int32_t d = b / 2 + a < 13 ? t : t / 2;
    if (d < 1 || !HasPixels()) return;
    const int32_t kc = Width / d / 2 % 4096, ic = Height / d / 2 % 4096;
    // The inclusive bounds add the cut-off tile at the far edge. With Width 100 and d = 8 the last
    // tile starts at column 96, and the tests in the inner loops stop it after four columns.
    for (int32_t i = 0; i <= Height / d; ++i) {
        for (int32_t k = 0; k <= Width / d; ++k) {
            const double dist = std::hypot(k - kc, i - ic);
            const uint32_t grey =
                0xFFFFFFu -
                static_cast<uint32_t>(RoundClamped(MapRangeClamped(0, 50, 1.5 * dist, 20, 150))) * 0x010101u;
            const int32_t x0 = k * d, y0 = i * d;
            for (int32_t v = 0; v < d && y0 + v < Height; ++v) {
                uint32_t* row = PixelPtr(0, y0 + v);
                for (int32_t u = 0; u < d && x0 + u < Width; ++u) {
                    // Bevelled tiles: the offsets add up on the packed value.
                    uint32_t p = grey;
                    // The tests are independent, so offsets add where edges cross: with d = 8, the
                    // pixel u = 0, v = 7 gets -0x12 + 0x09, which is -0x09 in each channel.
                    if (u == 0 || v == 0) p -= 0x121212u;
                    if (u == d - 1 || v == d - 1) p += 0x090909u;
                    if (u == 1 || v == 1) p -= 0x040404u;
                    if (u == d - 2 || v == d - 2) p += 0x040404u;
                    row[x0 + u] = p;
                }
            }
        }
    }
    const int64_t mx = int64_t{kc} * d + d / 2, my = int64_t{ic} * d + d / 2;
    // Here a counts in half tiles, b and c in whole ones. With a = 4, b = 2, c = 3 and d = 10, r1
    // is 20 + 20 + 1 = 41 and r2 is 20 + 50 + 5 + 1 = 76.
    const int64_t r1 = int64_t{a} * d / 2 + int64_t{b} * d + 1;
    const int64_t r2 = int64_t{a} * d / 2 + (int64_t{b} + c) * d + d / 2 + 1;
    const auto ring = [&](int64_t r, int64_t thickness) {
        InitEllipseShape(HeldToInt32(mx - r), HeldToInt32(my - r), HeldToInt32(mx + r), HeldToInt32(my + r),
                         0xC06020, HeldToInt32(thickness), true)
            .Draw(*this, 0.6f);
    };
    ring(r1, int64_t{b} * d);
    ring(r2, d / 2);
}

void TImg32::DrawStripes(uint32_t color)
{
    Fill(color);
    for (int32_t i = 1; i <= 4; ++i)
        HLine(0, Width, HeldToInt32(int64_t{i} * Height / 5), ColorSub(color, 0x0C0C0C));
    // The bevels come last so that they cover the ends of the stripes. The inner one has equal
    // colours and so is a plain frame.
    BevelRect(0, 0, Width, Height, ColorAdd(color, 0x202020), ColorSub(color, 0x202020));
    BevelRect(1, 1, Width - 2, Height - 2, ColorSub(color, 0x060606), ColorSub(color, 0x060606));
}

// Draws one bar of a row of count bars; position is the bar's index from 0 and may be fractional.
// Level is the filled share of the height, held to 0.05..1.
void TImg32::DrawBarMeter(double position, int32_t count, uint32_t top, uint32_t bottom, double level,
                          bool markerOnly)
{
    if (count < 1) return;
    level = std::min(level, 1.0);
    const int32_t rows = RoundClamped(std::max(level, 0.05) * (Height - 2));
    const int64_t n = count;
    const int64_t gap = Width / n / 3 + (n < 8 ? 1 : 0);
    // The 11 columns taken off leave five on each side and one for the bar's inclusive last
    // column. Width 211 with 5 bars gives gap 15, w 140 and bw 28, so bar 0 covers columns 5..33
    // and bar 4 covers 177..205.
    const int64_t w = Width - gap * (n - 1) - 11;
    const int64_t bw = w / n;
    const int64_t x0 = (w % n + 10) / 2 + RoundClamped(static_cast<double>(gap + bw) * position);
    // The marker is a dotted line at the bar's centre with two more fanning out to the sides;
    // level has no effect on it.
    if (markerOnly) {
        const double mx = static_cast<double>(x0 + bw / 2);
        const float hi = static_cast<float>(Height - 2);
        DrawLineDotsLinear(static_cast<float>(mx + 0.5), hi, static_cast<float>(mx + 0.5), 2, 0, 0.17f);
        DrawLineDotsLinear(static_cast<float>(mx), hi, 5, 2, 0, 0.15f);
        DrawLineDotsLinear(static_cast<float>(mx + 1), hi, static_cast<float>(Width - 6), 2, 0, 0.15f);
        return;
    }
    if (rows < 2) return;
    // The loop writes through a raw row pointer, so the columns must be held to the surface here.
    const int64_t left = std::max<int64_t>(x0, 0), right = std::min<int64_t>(x0 + bw, int64_t{Width} - 1);
    for (int32_t i = 2; i <= std::min(rows, Height - 1); ++i) {
        // The gradient spans the filled rows, not the whole height: with 50 rows, row 2 blends at
        // 10 and row 50 at 256.
        uint32_t color = ColorBlend(top, bottom, RoundClamped(static_cast<double>(i) / rows * 256));
        if (i == 2) color = ColorSub(color, 0x0A0A0A);
        if (i == rows) color = ColorAdd(color, 0x1C1C1C);
        uint32_t* row = PixelPtr(0, i);
        // Edges are shaded by comparing with x0 and x0 + bw, not with the clipped limits, so a bar
        // cut off by the surface shows no false edge there.
        for (int64_t x = left; x <= right; ++x)
            row[x] = x == x0 + bw ? ColorSub(color, 0x101010) : x == x0 ? ColorAdd(color, 0x1C1C1C) : color;
    }
}

void TImg32::DrawDialFace(uint32_t background, double angle, bool active)
{
    if (!HasPixels()) return;
    const uint32_t c = active ? SwapRB(BlueTextColor()) : SysColorToPixel(vcl::COLOR_GRAYTEXT);
    // For a height of 80 these are 22 and 10, so the outer frame spans rows 22..57. FrameRect
    // takes both columns first and then both rows, unlike FillRect; the second frame, one pixel
    // inside, doubles the line.
    const int32_t e = RoundClamped(Height * 0.275), f = RoundClamped(Height * 0.125);
    Fill(background);
    FrameRect(f, Width - f - 1, e, Height - e - 1, c);
    FrameRect(f + 1, Width - f - 2, e + 1, Height - e - 2, c);
    // The frames turn with the rotator; the dotted cross stays.
    TImg32 plain(false);
    // The rotation reads from a copy because its result goes back into this surface. The angle is
    // given in degrees.
    plain.SetSize(Width, Height);
    plain.CopyFrom(*this, false);
    plain.RotateScaleTo(*this, static_cast<float>(angle * std::numbers::pi / 180), 1, platform::UseSSE());
    const float opacity = active ? 0.6f : 0.4f;
    const float mx = static_cast<float>(Width / 2), my = static_cast<float>(Height / 2);
    DrawLineDotsLinear(mx, 1, mx, static_cast<float>(Height - 2), c, opacity);
    DrawLineDotsLinear(0, my, static_cast<float>(Height - 1), my, c, opacity);
}

void TImg32::DrawCursorMarker(int32_t x, int32_t y, int32_t size, bool useColor, uint32_t color)
{
    // Keeps the marker inside the surface; on a tiny one the lower limit of 1 wins.
    const int32_t cx = std::max(1, std::min(x, Width - 4)), cy = std::max(1, std::min(y, Height - 4));
    uint32_t grey = 0x90E090;
    // The light green stays only when the position had to be moved. Otherwise the pixel's red
    // channel sets a brighter grey: 100 gives 148, 200 gives 240 and 230 stops at 255. It must be
    // read before the square covers it.
    if (cx == x && cy == y) {
        int32_t g = static_cast<int32_t>(GetPixel(cx, cy) >> 16 & 0xFFu);
        g = std::min(g > 144 ? g + 40 : 148, 255);
        grey = static_cast<uint32_t>(g) * 0x010101u;
    }
    FillRect(cx, cy, HeldToInt32(int64_t{cx} + size - 1), HeldToInt32(int64_t{cy} + size - 1),
             useColor ? color : grey);
    if (useColor) FillDiskSoft(cx + 1, cy + 1, 13, color, 0.6f);
}

void TImg32::DrawCrossTarget(int32_t ox, int32_t oy, int32_t x, int32_t y, int32_t size, bool alternate,
                             bool noPoint)
{
    // With size 40 the bands run from 10 to 30 and the centre lines lie at 20, all relative to (x,
    // y).
    const int64_t q = size / 4, last = int64_t{size} - 1;
    const auto at = [](int64_t base, int64_t d) { return HeldToInt32(base + d); };
    FillRect(x, y, at(x, last), at(y, last), 0);
    FillRect(at(x, q), y, at(x, 3 * q), at(y, last), 0x242424);
    FillRect(x, at(y, q), at(x, last), at(y, 3 * q), 0x242424);
    FrameRect(at(x, q), at(x, 3 * q), at(y, q), at(y, 3 * q), 0x505050);
    HLine(x, at(x, last), at(y, size / 2), 0x383838);
    VLine(at(x, size / 2), y, at(y, last), 0x383838);
    if (noPoint) return;
    // An offset beyond the square shows at its edge.
    const int32_t px = at(x, std::max<int64_t>(-1, std::min<int64_t>(ox, size)));
    // The offsets are held to -1..size, so with size 40 an oy of 50 puts the dot at y + 40 and one
    // of -7 at y - 1.
    const int32_t py = at(y, std::max<int64_t>(-1, std::min<int64_t>(oy, size)));
    FillRect(at(px, -2), at(py, -2), at(px, 2), at(py, 2), 0x909090);
    FillDiskSoft(px, py, 13, alternate ? 0x3090FF : 0xFF9030, 0.6f);
}

void TImg32::DrawDirectionArrow(std::string_view letter)
{
    int32_t dx = 0, dy = 0;
    if (letter == "E")
        dx = 1;
    else if (letter == "W")
        dx = -1;
    else if (letter == "N")
        dy = -1;
    else if (letter == "S")
        dy = 1;
    else
        return;
    // The tip lies 34 pixels from the centre. N points to lower row numbers and S to higher ones.
    const int32_t tipX = Width / 2 + 34 * dx, tipY = Height / 2 + 34 * dy;
    for (int32_t i = 0; i <= 10; ++i) {
        for (int32_t j = -i; j <= i; ++j) {
            // I steps back from the tip toward the centre, J across.
            const int32_t px = tipX - i * dx + j * dy, py = tipY - i * dy + j * dx;
            // Step i is 2 * i + 1 pixels across, and its two end pixels form the darker slanted
            // outline. For E on a 100 x 100 surface the tip is (84, 50) and the base is column 74,
            // rows 40..60.
            SetPixel(px, py, std::abs(j) == i ? 0x904000 : 0xD07000);
        }
    }
    FillDiskSoft(tipX - 6 * dx, tipY - 6 * dy, 13, 0xD07000, 0.3f);
}

void TImg32::DrawPanelBackground(uint32_t color, int32_t index, bool filled)
{
    const uint32_t s = SysColorToPixel(index);
    uint32_t a = color;
    Fill(color);
    if (!filled) {
        // The swatch as the display shows the colour, sunk into a panel.
        const uint32_t shown = CenterPixel();
        // Must follow the reading of the centre pixel, which this fill wipes out.
        Fill(s);
        FillRect(14, 14, Width - 15, Height - 15, shown);
        uint32_t edge = s;
        SubColorSat(edge, 0x282828);
        HLine(14, Width - 15, Height - 15, edge);
        VLine(14, 14, Height - 15, edge);
        // Works on the already darkened edge: 0xC0C0C0 became 0x989898 and now becomes 0xC8C8C8,
        // slightly lighter than the panel.
        AddColorSat(edge, 0x303030);
        HLine(14, Width - 15, 14, edge);
        VLine(Width - 15, 14, Height - 15, edge);
        a = s;
    }
    // Three nested one-pixel frames: the outermost is shaded from the system colour, the inner two
    // from a, which is the fill colour or, around a swatch, the system colour.
    for (int32_t k = 0; k < 3; ++k) {
        uint32_t light, dark;
        if (k == 0) {
            light = ColorSub(s, 0x303030);
            dark = ColorSub(light, 0x282828);
        } else {
            light = a;
            BlendColor256(light, 0xFFFFFF, k == 1 ? 50 : 25);
            AddColorSat(light, k == 1 ? 0x181818 : 0x080808);
            dark = ColorSub(a, k == 1 ? 0x1C1C1C : 0x0C0C0C);
        }
        HLine(k, Width - 1 - k, Height - 1 - k, light);
        VLine(k, k, Height - 1 - k, light);
        // Starting at k + 1, and ending the right column at Height - 2 - k, leaves the corner
        // pixels (k, k) and (Width - 1 - k, Height - 1 - k) to the light lines.
        HLine(k + 1, Width - 1 - k, k, dark);
        VLine(Width - 1 - k, k, Height - 2 - k, dark);
    }
}

} // namespace ov
