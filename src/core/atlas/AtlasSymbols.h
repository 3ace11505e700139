#pragma once

#include <cstdint>
#include <string_view>

namespace ov {

class IAtlasCanvas;
class TImg32;

// One object symbol being drawn: a unit figure (the unit circle is the
// object's outline) scaled along its two axes, turned and placed at an
// origin in canvas pixels (y downward). Screen symbols go onto the surface
// as anti-aliased dots (surface row = SurfaceHeight - 1 - canvas y), printed
// ones onto the canvas in its pen. Points that come out infinite (an axis of
// size 0) are skipped.
struct TAtlasGlyph
{
    float OriginX = 0.0f;
    float OriginY = 0.0f;
    float SizeX = 0.0f;
    float SizeY = 0.0f;
    float SinPA = 0.0f;
    float CosPA = 1.0f;
    int32_t SurfaceHeight = 0;
    bool Mirror = false;

    // Unit coordinates to canvas pixels, in place.
    void Transform(float& p, float& q) const;

    void GlyphMoveTo(IAtlasCanvas& canvas, float p, float q) const;
    void GlyphLineTo(IAtlasCanvas& canvas, float p, float q) const;
    void GlyphLine(IAtlasCanvas& canvas, float p1, float q1, float p2, float q2) const;
    // A full circle of radius Round(R x SizeX) about the rounded origin.
    void GlyphCircle(IAtlasCanvas& canvas, float r) const;
    // The transformed unit circle as one Bezier curve of four quarter arcs.
    void GlyphEllipse(IAtlasCanvas& canvas) const;

    void GlyphSurfaceLine(TImg32& surface, float p1, float q1, float p2, float q2, uint32_t colour,
                          float opacity) const;
    void GlyphSurfaceCircle(TImg32& surface, float r, uint32_t colour, float opacity, bool dotted) const;
    // The outline ellipse: radius R x SizeY, axis ratio SizeX / SizeY, its
    // major axis at PA.
    void GlyphSurfaceEllipse(TImg32& surface, float r, float pa, uint32_t colour) const;
};

// The Bezier circle constant: four cubic quarter arcs with control points K
// along the tangents come within 0.03 % of the unit circle.
inline constexpr double kGlyphBezierK = 0.5522847771644592;

// Draws the symbol of a catalogue object of Kind (TSkyItem kinds) at (X, Y)
// in canvas pixels with its label beside it: on the surface, or on the
// canvas alone in print mode. Size is the object's size in pixels, Major and
// Minor its outline's axes in pixels (0 when unknown), PA their angle on the
// chart. A kind whose atlas option is off draws nothing at all; kinds without
// a symbol still get their label.
void DrawObjectSymbol(IAtlasCanvas& canvas, TImg32* surface, int32_t x, int32_t y, int32_t size, float mag,
                      float major, float minor, float pa, bool mirror, int32_t kind, std::string_view label,
                      bool printMode, bool highlight, int32_t textHeight);
// A printed star of a size index (brighter stars have smaller indexes;
// nothing above 27) on a page whose dot unit is Unit: a filled ellipse in
// the canvas's pen and brush.
void DrawPrintedStar(IAtlasCanvas& canvas, int32_t x, int32_t y, int32_t sizeIndex, int32_t unit);
// A printed body disc, its radius kept within min(Unit, 32)..20000.
void DrawPrintedDisc(IAtlasCanvas& canvas, int32_t x, int32_t y, int32_t radius, int32_t unit);

} // namespace ov
