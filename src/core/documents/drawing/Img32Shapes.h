#pragma once

#include "vcl/TRect.h"

#include <cstdint>

namespace ov {

class TImg32;

// Figures of annotations and overlay marks. Each record is set up once from
// integer end points or a rectangle (its Init function computes the derived
// values) and then drawn onto a surface with an opacity from 0 to 1: every
// covered pixel is blended in linear light at the opacity times its
// coverage, so edges are anti-aliased. Coordinates are surface coordinates
// (row 0 at the bottom), widths in pixels. Drawing visits only the rows and
// columns of the surface, so a figure of any size costs no more than the
// pixels it can reach.

// What lines and rulers share: the end points and the line's equation.
struct TLineGeometry
{
    int32_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    // X2 - X1, Y2 - Y1 and X1 Y2 - Y1 X2, in 64 bits: far points overflow 32.
    int64_t Dx = 0, Dy = 0, Cross = 0;
    uint32_t Color = 0;
    int32_t Width = 1;
    // The length (plus 1e-12) and its inverse.
    float Len = 0, Inv = 0;
};

// A line from (X1, Y1) ending in an arrow head at (X2, Y2).
struct TLineShape : TLineGeometry
{
    void Draw(TImg32& surface, float opacity) const;
};
TLineShape InitLineShape(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t color, int32_t width);

// A bar with square ends and Sections + 1 ticks on one side.
struct TRulerShape : TLineGeometry
{
    int32_t Sections = 0;

    void Draw(TImg32& surface, float opacity) const;
};
TRulerShape InitRulerShape(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t color, int32_t width,
                           int32_t sections);

// The outline ring of the ellipse in a rectangle, of the given thickness, or
// a filled ellipse when the thickness reaches its centre.
struct TEllipseShape
{
    // Ordered corners.
    int32_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    // X2 - X1 and Y2 - Y1, in 64 bits.
    int64_t W = 0, H = 0;
    uint32_t Color = 0;
    int64_t Thickness = 0;
    // The centre.
    double Cx = 0, Cy = 0;

    void Draw(TImg32& surface, float opacity) const;
};
// Square draws the circle in the centred square of the rectangle.
TEllipseShape InitEllipseShape(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t color, int32_t width,
                               bool square);

// A filled round point; radii of 7 and more grow twice as fast.
struct TDiskShape
{
    uint32_t Color = 0;
    int32_t Radius = 0;
    float Cx = 0, Cy = 0;

    void Draw(TImg32& surface, float opacity) const;
};
TDiskShape InitDiskShape(float cx, float cy, uint32_t color, int32_t radius);

// A rectangle outline of full-width bands inside the rectangle, or with
// Corners only its four corner marks.
struct TBoxShape
{
    int32_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    uint32_t Color = 0;
    int32_t Width = 1;
    bool Corners = false;

    void Draw(TImg32& surface, float opacity) const;
};
TBoxShape InitBoxShape(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t color, int32_t width,
                       bool square, bool corners);

// A cross of up to four arms around the centre of a rectangle, each pointed
// toward the centre and leaving a gap there.
struct TCrossShape
{
    int32_t Cx = 0, Cy = 0;
    int64_t Length = 0;
    uint32_t Color = 0;
    int32_t Width = 1;
    bool North = false, South = false, East = false, West = false;

    void Draw(TImg32& surface, float opacity) const;
};
TCrossShape InitCrossShape(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t color, int32_t width,
                           bool north, bool south, bool east, bool west);

// The handles round a selected annotation: 4 x 4 squares every 4 pixels
// along each edge from the corners, written without blending.
struct TSelectionFrame
{
    // The rectangle's corners ordered, the far ones reduced by 1, then grown
    // by 4 on every side.
    int64_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    uint32_t FillColor = 0, BorderColor = 0;

    // Size is how far the handles run from each corner.
    void Draw(TImg32& surface, int32_t size) const;
};
TSelectionFrame InitSelectionFrame(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t fillColor,
                                   uint32_t borderColor);

// Shrinks the longer side of the rectangle to the shorter one, centred.
void SquareRect(int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2);

// Per colour channel (pixel (256 - W) + colour W) shr 8; the pixel becomes
// opaque.
void BlendPixel256(uint32_t& pixel, uint32_t color, int32_t w);

// The vector of length E along (X1, Y1) -> (X2, Y2), rounded.
TPoint SegmentOffset(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t e);

// Small single-precision vectors of the ruler.
struct TVec2
{
    float X = 0, Y = 0;
};
TVec2 Vec2Set(float x, float y);
TVec2 Vec2Scale(TVec2 v, float f);
TVec2 Vec2Add(TVec2 a, TVec2 b);
// A + B * F.
TVec2 Vec2AddScaled(TVec2 a, TVec2 b, float f);
// V divided by its length plus 1e-15.
TVec2 Vec2Normalize(TVec2 v);
// (x, y) -> (-y, x).
TVec2 Vec2Perp(TVec2 v);

} // namespace ov
