#include "ui/PaintButtonFace.h"

#include "base/Colors.h"
#include "vcl/TCanvas.h"

#include <algorithm>

namespace ov {

namespace {

void FillSpan(vcl::TCanvas& canvas, int32_t left, int32_t top, int32_t right, int32_t bottom,
              vcl::TColor color)
{
    canvas.Brush.Color = color;
    canvas.FillRect({left, top, right, bottom});
}

// The shades of a face's rows by how much darker they are than the base:
// a face of any height has at most Depth + 1 of them.
class TRowShades
{
public:
    TRowShades(TFaceLook look, const TFaceColors& colors, const TFaceState& state)
    {
        for (int32_t d = 0; d <= colors.Depth && d < kMaxShades; ++d)
            shades_[d] = FaceShadeColor(look, colors, state, d);
    }
    vcl::TColor operator[](int32_t depth) const { return shades_[std::clamp(depth, 0, kMaxShades - 1)]; }

private:
    static constexpr int32_t kMaxShades = 16;
    vcl::TColor shades_[kMaxShades] = {};
};

// The colour of row Y between the border rows before any split.
vcl::TColor InnerRowColor(const TFaceStyle& style, const TFaceColors& colors, const TRowShades& shades,
                          const TRect& r, int32_t y)
{
    const vcl::TColor row = shades[FaceRowDepth(colors, r.Top, r.Bottom, y)];
    switch (style.Inner) {
    case TInnerLines::Highlight:
        if (y == r.Top + 1) return colors.Inner;
        if (y == r.Bottom - 2) return ColorShadeSub(row, 6);
        return row;
    case TInnerLines::Frame:
        return y == r.Top + 1 || y == r.Bottom - 2 ? colors.Inner : row;
    case TInnerLines::None:
        break;
    }
    return row;
}

} // namespace

void PaintButtonFace(TFaceLook look, vcl::TCanvas& canvas, const TRect& r, vcl::TColor face,
                     const TFaceState& state)
{
    const TFaceStyle& style = FaceStyleOf(look);
    canvas.Brush.Style = vcl::bsSolid;
    if (r.Right - r.Left < style.MinSide || r.Bottom - r.Top < style.MinSide) {
        FillSpan(canvas, r.Left, r.Top, r.Right, r.Bottom, vcl::SysColor(face));
        return;
    }
    const TFaceColors c = FaceColorsOf(look, face, state);
    const TRowShades shades(look, c, state);

    // Rows, the pressed half of a split face in its own colour.
    const bool allRows = style.Inner == TInnerLines::Highlight;
    const int32_t halfTop = allRows ? r.Top + 1 : r.Top + 2;
    const int32_t halfBottom = allRows ? r.Bottom - 2 : r.Bottom - 3;
    const int32_t split = (r.Right - 1) / 2;
    const bool rightPressed = state.SplitPress > 0;
    FillSpan(canvas, r.Left + 1, r.Top, r.Right - 1, r.Top + 1, c.Border);
    for (int32_t y = r.Top + 1; y < r.Bottom - 1; ++y) {
        const vcl::TColor row = InnerRowColor(style, c, shades, r, y);
        if (!c.HalfHighlight || y < halfTop || y > halfBottom) {
            FillSpan(canvas, r.Left + 1, y, r.Right - 1, y + 1, row);
            continue;
        }
        const vcl::TColor pressed = ApplyShade(style.PressedHalf, row);
        const vcl::TColor idle = style.IdleHalfFrom == TIdleHalf::Row ? row : c.IdleHalf;
        FillSpan(canvas, r.Left + 1, y, split, y + 1, rightPressed ? idle : pressed);
        FillSpan(canvas, split, y, r.Right - 1, y + 1, rightPressed ? pressed : idle);
    }
    FillSpan(canvas, r.Left + 1, r.Bottom - 1, r.Right - 1, r.Bottom, c.BorderBR);

    // Edges and inner lines.
    FillSpan(canvas, r.Left, r.Top, r.Left + 1, r.Bottom, c.Border);
    const vcl::TColor rightEdge = style.PlainRightEdge && !state.RoundRight ? c.PlainBorder : c.BorderBR;
    FillSpan(canvas, r.Right - 1, r.Top, r.Right, r.Bottom, rightEdge);
    if (style.Inner != TInnerLines::None)
        FillSpan(canvas, r.Left + 1, r.Top + 1, r.Left + 2, r.Bottom - 1, c.Inner);
    if (style.Inner == TInnerLines::Frame)
        FillSpan(canvas, r.Right - 2, r.Top + 1, r.Right - 1, r.Bottom - 1, c.Inner);

    if (style.Rounded) {
        if (state.RoundLeft) {
            CanvasRoundCorner(canvas, r.Left, r.Top, 1, 1, c.Face, c.Border, c.Base);
            CanvasRoundCorner(canvas, r.Left, r.Bottom - 1, 1, -1, c.Face, c.Border, c.Base);
        }
        if (state.RoundRight) {
            CanvasRoundCorner(canvas, r.Right - 1, r.Top, -1, 1, c.Face, c.Border, c.Base);
            CanvasRoundCorner(canvas, r.Right - 1, r.Bottom - 1, -1, -1, c.Face, c.Border, c.Base);
        }
    }
    if (state.Split) DrawSplitNotches(canvas, r, c.Notch);
}

void PaintButtonFaceA(vcl::TCanvas& canvas, const TRect& rect, vcl::TColor face, const TFaceState& state)
{
    PaintButtonFace(TFaceLook::Win7, canvas, rect, face, state);
}

void PaintButtonFaceB(vcl::TCanvas& canvas, const TRect& rect, vcl::TColor face, const TFaceState& state)
{
    PaintButtonFace(TFaceLook::Win10, canvas, rect, face, state);
}

void PaintButtonFaceC(vcl::TCanvas& canvas, const TRect& rect, vcl::TColor face, const TFaceState& state)
{
    PaintButtonFace(TFaceLook::Win11, canvas, rect, face, state);
}

void PaintButtonFaceD(vcl::TCanvas& canvas, const TRect& rect, vcl::TColor face, const TFaceState& state)
{
    PaintButtonFace(TFaceLook::Dark, canvas, rect, face, state);
}

void CanvasRoundCorner(vcl::TCanvas& canvas, int32_t x, int32_t y, int32_t dirX, int32_t dirY,
                       vcl::TColor background, vcl::TColor border, vcl::TColor base)
{
    // Offsets (dx, dy) from the pixel two columns in from the corner: dx
    // toward the side edge, dy into the face.
    const int32_t px = x + 2 * dirX;
    const auto put = [&](int32_t dx, int32_t dy, vcl::TColor color) {
        canvas.SetPixel(px - dx * dirX, y + dy * dirY, color);
    };
    const vcl::TColor f = vcl::SysColor(background);
    const vcl::TColor outer = ColorBlend(border, f, 60);
    const vcl::TColor curve = ColorBlend(border, ColorBlend(f, base, 128), IsDarkColorOrSys(f) ? 220 : 200);
    const vcl::TColor inner = ColorBlend(border, base, 100);
    put(2, 0, f);
    put(1, 0, outer);
    put(2, 1, outer);
    put(0, 0, curve);
    put(1, 1, curve);
    put(2, 2, curve);
    put(0, 1, inner);
    put(1, 2, inner);
}

void DrawSplitNotches(vcl::TCanvas& canvas, const TRect& r, vcl::TColor color)
{
    const int32_t m = (r.Left + r.Right) / 2;
    canvas.Brush.Color = color;
    for (int32_t i = 0; i < 3; ++i) {
        const int32_t half = 2 - i;
        canvas.FillRect({m - half, r.Top + 1 + i, m + half + 1, r.Top + 2 + i});
        canvas.FillRect({m - half, r.Bottom - 2 - i, m + half + 1, r.Bottom - 1 - i});
    }
}

void PaintFlatExFace(vcl::TCanvas& canvas, const TRect& r, vcl::TColor color)
{
    const vcl::TColor c = vcl::SysColor(color) & 0xFFFFFFu;
    const bool dark = IsDarkColorOrSys(c);
    const auto shade = [&](vcl::TColor darkAdd, vcl::TColor lightSub) {
        return dark ? ColorAdd(c, darkAdd) : ColorSub(c, lightSub);
    };
    canvas.Brush.Style = vcl::bsSolid;
    const int32_t l = r.Left, t = r.Top, rt = r.Right, b = r.Bottom;
    // Inner right and bottom lines.
    FillSpan(canvas, rt - 2, t + 2, rt - 1, b - 2, shade(0x502018, 0x060606));
    FillSpan(canvas, l + 1, b - 2, rt - 1, b - 1, shade(0x502018, 0x0C0C0C));
    // Outer frame.
    const vcl::TColor frame = shade(0x502C1C, 0x202020);
    FillSpan(canvas, l, t + 2, l + 1, b - 1, frame);
    FillSpan(canvas, rt - 1, t + 2, rt, b - 1, frame);
    FillSpan(canvas, l + 2, t, rt - 2, t + 1, frame);
    FillSpan(canvas, l + 1, b - 1, rt - 1, b, frame);
    // Bands lighter toward the top.
    vcl::TColor band = ColorSub(c, 0x000408);
    if (((band >> 8) & 0xFFu) < 0x68) band = ColorAdd(band, 0x481C18);
    const int32_t height = (b - t + 8) / 16 + 1;
    for (int32_t bottom = b - 2; bottom > t + 1; bottom -= height) {
        FillSpan(canvas, l + 1, std::max(bottom - height, t + 1), rt - 2, bottom, band);
        band = ColorAdd(band, 0x020202);
    }
    // Corners.
    canvas.SetPixel(l, t, c);
    canvas.SetPixel(rt - 1, t, c);
    const vcl::TColor corner = shade(0x402010, 0x0C0C0C);
    for (const TPoint& p :
         {TPoint{l, t + 1}, TPoint{l + 1, t + 1}, TPoint{l + 1, t}, TPoint{rt - 1, t + 1},
          TPoint{rt - 2, t + 1}, TPoint{rt - 2, t}, TPoint{l, b - 1}, TPoint{rt - 1, b - 1}})
        canvas.SetPixel(p.x, p.y, corner);
}

} // namespace ov
