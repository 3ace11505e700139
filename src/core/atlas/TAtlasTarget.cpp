/*
 * Maps chart pixels, with y up, to the device pixels of one drawing pass and sends lines and texts
 * there. The two init functions fill a target; whether it holds a surface then decides the path of
 * a draw call. Without one, coordinates go through ToDevice to the canvas. With one, lines go to
 * the surface in chart coordinates, while texts still go to the canvas.
 */
#include "atlas/TAtlasTarget.h"

#include "atlas/IAtlasCanvas.h"
#include "base/options/TOVOptions.h"
#include "documents/drawing/TImg32.h"
#include "vcl/Rounding.h"

#include <cmath>

namespace ov {

namespace {

// Beyond this sum of absolute coordinates a line is left out: such points
// come from directions next to the hidden limit and would only streak.
constexpr double kAtlasLineLimit = 1000000.0;

bool AtlasLineTooFar(double x1, double y1, double x2, double y2)
{
    // Written as a negated <= so that a NaN coordinate, which fails the comparison, also counts as
    // too far.
    return !(std::fabs(x1) + std::fabs(y1) + std::fabs(x2) + std::fabs(y2) <= kAtlasLineLimit);
}

} // namespace

void InitScreenTarget(TAtlasTarget& target, IAtlasCanvas* canvas, TImg32* surface, int32_t w, int32_t h)
{
    target.Bounds = {0, 0, w - 1, h - 1};
    target.ScaleX = 1.0;
    target.ScaleY = 1.0;
    target.Canvas = canvas;
    target.Surface = surface;
}

void InitPrintTarget(TAtlasTarget& target, IAtlasCanvas* canvas, const TRect& rect, double scaleX,
                     double scaleY)
{
    target.Bounds = rect;
    target.ScaleX = scaleX;
    target.ScaleY = scaleY;
    target.Canvas = canvas;
    target.Surface = nullptr;
}

TPoint TAtlasTarget::ToDevice(double x, double y) const
{
    // Y flips after scaling: with Bottom 1000 and ScaleY 2, chart y 10 gives 1000 - 20 - 1 = 979.
    return {RoundClamped(x * ScaleX + Bounds.Left), Bounds.Bottom - RoundClamped(y * ScaleY) - 1};
}

void TAtlasTarget::MoveTo(double x, double y) const
{
    if (!IsCanvasOnly()) return;
    const TPoint p = ToDevice(x, y);
    Canvas->MoveTo(p.x, p.y);
}

void TAtlasTarget::LineTo(double x, double y) const
{
    if (!IsCanvasOnly()) return;
    const TPoint p = ToDevice(x, y);
    Canvas->LineTo(p.x, p.y);
}

void TAtlasTarget::Line(double x1, double y1, double x2, double y2, uint32_t colour) const
{
    if (AtlasLineTooFar(x1, y1, x2, y2)) return;
    if (IsCanvasOnly()) {
        const TPoint a = ToDevice(x1, y1);
        const TPoint b = ToDevice(x2, y2);
        Canvas->MoveTo(a.x, a.y);
        Canvas->LineTo(b.x, b.y);
        return;
    }
    Surface->DrawLineDots(x1, y1, x2, y2, colour, 1.0f, true, false, 0.0f);
}

void TAtlasTarget::DottedLine(double x1, double y1, double x2, double y2, uint32_t colour) const
{
    if (IsCanvasOnly()) {
        Line(x1, y1, x2, y2, colour);
        return;
    }
    Surface->DrawLineDots(x1, y1, x2, y2, colour, 1.0f, true, true, 0.0f);
}

void TAtlasTarget::Text(double x, double y, std::string_view s, bool centred, double raise) const
{
    // A positive raise is subtracted from the device y, which grows downwards: 0.5 with a text
    // height of 12 lifts by 6. The canvas measures texts for both kinds of target, so it must be
    // set even when there is a surface.
    const int32_t c = raise == 0.0 ? 0 : RoundClamped(raise * Canvas->TextHeight(s));
    const int32_t half = centred ? Canvas->TextWidth(s) / 2 : 0;
    if (IsCanvasOnly()) {
        const TPoint p = ToDevice(x, y);
        Canvas->TextOut(p.x - half, p.y - c, s);
        return;
    }
    Canvas->TextOutHalo(RoundClamped(x) - half, Bounds.Bottom - RoundClamped(y) - c, s,
                        GlobalOptions.Atlas.FontOutline);
}

} // namespace ov
