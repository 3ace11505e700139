#pragma once

#include "documents/drawing/TPolyDrawer.h"
#include "vcl/SystemColors.h"

#include <QString>

#include <cstdint>

namespace ov {

namespace vcl {
class TBitmap;
class TCanvas;
} // namespace vcl

// The drawing routines of tool windows, marks and buttons that work on a
// canvas (window coordinates, y downward, window colours $00BBGGRR).

// The pen and the gaps of the dashed marks drawn in XOR over an image.
constexpr vcl::TColor kXorPen = 0xC0C0FF;
constexpr vcl::TColor kXorGaps = 0x8080FF;

// Draws a TPolyDrawer batch on a canvas in its pen: each move-to a MoveTo,
// each line-to a LineTo.
class TCanvasPolyTarget : public IPolyDrawTarget
{
public:
    explicit TCanvasPolyTarget(vcl::TCanvas& canvas) : canvas_(canvas) {}
    void PolyDraw(const TPoint* points, const uint8_t* types, int32_t count) override;

private:
    vcl::TCanvas& canvas_;
};

// The text at (X, Y) in the font colour; with Halo first in the font
// colour's shadow at (X, Y) and the eight pixels round it, so it reads on
// any background. The text's background is left as it was.
void CanvasTextOutHalo(vcl::TCanvas& canvas, int32_t x, int32_t y, const QString& text, bool halo);
// Centres the text on (X, Y) and keeps it MX, MY inside a W x H area.
void FitTextInRect(vcl::TCanvas& canvas, const QString& text, int32_t mx, int32_t my, int32_t w, int32_t h,
                   int32_t& x, int32_t& y);
// A 5 x 5 dot with cut corners in the pen colour.
void CanvasSmallDisk(vcl::TCanvas& canvas, int32_t x, int32_t y);
// An X of four dotted XOR strokes from Size to 2 Size off (X, Y): drawn
// again it is gone. Nothing when X or Y lies beyond +-29999.
void CanvasXMarker(vcl::TCanvas& canvas, int32_t x, int32_t y, int32_t size);
// A tick of about Size x Size pixels with its box's top-left at (X, Y).
void CanvasCheckMark(vcl::TCanvas& canvas, int32_t x, int32_t y, int32_t size);
// A check box drawn in the button colours (Alternate: on the window colour),
// ticked or not.
void CanvasCheckBox(vcl::TCanvas& canvas, int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool ticked,
                    bool alternate);
// A bold green tick filling the rectangle.
void CanvasGreenTick(vcl::TCanvas& canvas, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// A 3 x 3 dot with cut corners in the pen colour.
void CanvasDotRing(vcl::TCanvas& canvas, int32_t x, int32_t y);
// Three dots six pixels apart centred on (X, Y), in a green grey.
void CanvasEllipsisDots(vcl::TCanvas& canvas, int32_t x, int32_t y);

// Adds light to pixel (X, Y) (Darken: takes it away, except on a dark
// background, which is brightened) in proportion to Coverage 0..1, in
// squared intensity so that blends look even. Nothing for a negative
// coverage or a pixel off the canvas.
void BlendPixelGamma(vcl::TCanvas& canvas, int32_t x, int32_t y, double coverage, bool darken);
// An anti-aliased line one pixel wide from (X1, Y1) to (X2, Y2) (pixel
// centres at whole coordinates) drawn with BlendPixelGamma.
void CanvasLineSmooth(vcl::TCanvas& canvas, double x1, double y1, double x2, double y2, bool darken);

// A badge shaped like a double chevron for a W x H button: the bitmap
// becomes 0.95 W x 0.68 H, its old bottom-left pixel the background, the
// shape in Color (darkened in the dark look) with an edge line; a Text of
// fewer than 2 characters or starting with a digit also gets an inner arrow,
// and the text is written in its middle.
void MakeChevronBitmap(int32_t w, int32_t h, vcl::TBitmap& bitmap, vcl::TColor color, const QString& text);

} // namespace ov
