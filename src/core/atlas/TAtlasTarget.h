#pragma once

#include "vcl/TRect.h"

#include <cstdint>
#include <string_view>

namespace ov {

class IAtlasCanvas;
class TImg32;

// Where one drawing pass of the atlas goes: the screen (a surface for the
// anti-aliased dot lines, the canvas over the same pixels for texts) or a
// printer page (the canvas alone, chart pixels scaled into Bounds). Every
// routine takes chart pixels (y up) and a target, so the same overlay code
// draws both.
//
//   TAtlasTarget target;
//   InitScreenTarget(target, &canvas, &surface, chart.Width, chart.Height);
//   DrawEquatorialGrid(target, chart);
struct TAtlasTarget
{
    TRect Bounds;
    double ScaleX = 1.0;
    double ScaleY = 1.0;
    IAtlasCanvas* Canvas = nullptr;
    TImg32* Surface = nullptr;

    bool IsCanvasOnly() const { return Surface == nullptr; }
    // The device pixel of a chart pixel on a canvas-only target.
    TPoint ToDevice(double x, double y) const;
    // Pen moves on a canvas-only target; nothing on a surface.
    void MoveTo(double x, double y) const;
    void LineTo(double x, double y) const;
    // A solid line: the canvas pen (Colour unused) or additive dots of
    // Colour every pixel; nothing when the coordinates' absolute values sum
    // to more than 1,000,000.
    void Line(double x1, double y1, double x2, double y2, uint32_t colour) const;
    // On a surface a dot every 4 pixels; on a canvas the same as Line.
    void DottedLine(double x1, double y1, double x2, double y2, uint32_t colour) const;
    // S with its upper-left corner at the chart point, less half its width
    // when Centred, lifted by Raise text heights (negative lowers it); on a
    // surface with the halo of the atlas option FontOutline.
    void Text(double x, double y, std::string_view s, bool centred, double raise) const;
};

// Bounds (0, 0, W - 1, H - 1), scales 1.
void InitScreenTarget(TAtlasTarget& target, IAtlasCanvas* canvas, TImg32* surface, int32_t w, int32_t h);
// The page rectangle and the device pixels per chart pixel; no surface.
void InitPrintTarget(TAtlasTarget& target, IAtlasCanvas* canvas, const TRect& rect, double scaleX,
                     double scaleY);

} // namespace ov
