/*
 * Draws the symbols and labels of the atlas's objects, and the stars and discs of its printout.
 * DrawObjectSymbol settles size, axes, angle and mirroring in a TAtlasGlyph, then hands it to one
 * of two drawing routines: outlines on the canvas for print, dots on the image surface for the
 * screen. Both describe shapes in glyph units, where 1 is the symbol's half size, and the glyph
 * turns these into pixels. Labels go to the canvas in either case. A change to a shape has to be
 * made in both routines to keep screen and print alike.
 */
#include "atlas/AtlasSymbols.h"

#include "astrometry/TSkyProvider.h"
#include "atlas/IAtlasCanvas.h"
#include "base/Colors.h"
#include "base/NumericHelpers.h"
#include "base/options/TOVOptions.h"
#include "documents/drawing/TImg32.h"
#include "vcl/Rounding.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace ov {

namespace {

// The ellipse's points are pushed out by this factor (one step of a single)
// before they are rounded, so that the rounding never pulls them inside.
constexpr float kGlyphBezierGrow = 1.0000009536743164f;

constexpr uint32_t kLabelColourMinor = 0x708C70;
constexpr uint32_t kLabelColourStarName = 0x708090;
constexpr uint32_t kLabelColourVariable = 0x708478;
constexpr uint32_t kLabelColourDeepSky = 0x4070F0;
// Added to the label's own colour when an object is highlighted, so the kinds stay
// distinguishable.
constexpr uint32_t kLabelHighlight = 0x403030;

// Keeps NaN and infinity from being rounded to pixels. They can arise from a glyph with SizeX 0,
// whose pixel step 1 / SizeX is infinite.
bool GlyphFinite(float x, float y)
{
    return std::isfinite(x) && std::isfinite(y);
}

// The opacity of a minor body: full to magnitude 14, fading by Fade at 18.
float MinorBodyOpacity(float mag, float fade)
{
    // With a fade of 0.65, magnitude 16 gives 1 - 0.325 = 0.675, and from 18 on the opacity stays
    // at 0.35.
    return 1.0f - std::clamp((mag - 14.0f) / 4.0f * fade, 0.0f, fade);
}

// The symbol's size in pixels by kind, before it is kept within 4..2000.
int32_t SymbolSize(int32_t kind, int32_t size, float major, float minor, bool printMode)
{
    switch (kind) {
    case kSkyKindPlanetaryNebula:
        // A planetary nebula without a known extent takes a quarter of the given size, otherwise
        // its longer axis.
        size = major <= 0 ? size / 4 : RoundClamped(std::max(major, minor));
        break;
    case kSkyKindAsteroid:
    case kSkyKindComet:
        size /= 20;
        break;
    case kSkyKindVariableStar:
    case 13:
    case 15:
        // Integer division keeps this between 6 and 13, or 12 and 26 in print: a size of 20 gives
        // 20 / 4 + 6 = 11, printed 22.
        size = (std::clamp(size, 3, 30) / 4 + 6) * (printMode ? 2 : 1);
        break;
    default:
        break;
    }
    return std::clamp(size, 4, 2000);
}

// Kinds without an option of their own are shown. DrawObjectSymbol leaves on false before it
// reaches the label, so these switches hide symbol and label together.
bool SymbolShown(int32_t kind)
{
    const TAtlasOptions& o = GlobalOptions.Atlas;
    switch (kind) {
    case kSkyKindGalaxy:
        return o.ShowGalaxy;
    case kSkyKindGlobularCluster:
        return o.ShowGlobular;
    case kSkyKindPlanetaryNebula:
        return o.ShowPlanetaryNebula;
    case kSkyKindOpenCluster:
        return o.ShowOpenCluster;
    case kSkyKindDiffuseNebula:
        return o.ShowDiffuseNebula;
    case kSkyKindStar:
    case kSkyKindUnknown:
        return o.ShowUncertain;
    case kSkyKindAsteroid:
        return o.ShowAsteroids;
    case kSkyKindComet:
        return o.ShowComets;
    case kSkyKindVariableStar:
        return o.ShowVST;
    default:
        return true;
    }
}

// The first point moves the pen and the others draw to it, so a closed outline has to repeat its
// first point at the end.
void GlyphPolyline(const TAtlasGlyph& g, IAtlasCanvas& canvas,
                   std::initializer_list<std::array<float, 2>> pts)
{
    bool first = true;
    for (const auto& p : pts) {
        if (first)
            g.GlyphMoveTo(canvas, p[0], p[1]);
        else
            g.GlyphLineTo(canvas, p[0], p[1]);
        first = false;
    }
}

void GlyphSurfacePolyline(const TAtlasGlyph& g, TImg32& surface, uint32_t colour,
                          std::initializer_list<std::array<float, 2>> pts)
{
    // Points into the initializer list, which lives until the call returns. The first point has no
    // predecessor and draws nothing.
    const std::array<float, 2>* previous = nullptr;
    for (const auto& p : pts) {
        if (previous) g.GlyphSurfaceLine(surface, (*previous)[0], (*previous)[1], p[0], p[1], colour, 1.0f);
        previous = &p;
    }
}

void DrawSymbolOnSurface(const TAtlasGlyph& g, TImg32& s, int32_t kind, float pa, float mag)
{
    // One pixel in glyph units. At SizeX 20 it is 0.05, so an arm starting at 1 - w begins one
    // pixel inside the ring and one starting at 1 + w one pixel outside it.
    const float w = 1.0f / g.SizeX;
    switch (kind) {
    case kSkyKindGalaxy:
        // The ellipse receives its angle directly and does not pass through Transform, so
        // mirroring has to be applied here by reversing the angle.
        g.GlyphSurfaceEllipse(s, 1.0f, g.Mirror ? -pa : pa, 0x808060);
        break;
    case kSkyKindGlobularCluster: {
        const uint32_t c = 0x4050C0;
        g.GlyphSurfaceCircle(s, 1.0f, c, 1.0f, false);
        // The four arms stop at 0.05 from the middle and leave a small gap there, while the
        // printed symbol uses two unbroken lines.
        g.GlyphSurfaceLine(s, 1 - w, 0, 0.05f, 0, c, 1.0f);
        g.GlyphSurfaceLine(s, w - 1, 0, -0.05f, 0, c, 1.0f);
        g.GlyphSurfaceLine(s, 0, 1 - w, 0, 0.05f, c, 1.0f);
        g.GlyphSurfaceLine(s, 0, w - 1, 0, -0.05f, c, 1.0f);
        break;
    }
    case kSkyKindPlanetaryNebula: {
        const uint32_t c = 0x808020;
        g.GlyphSurfaceCircle(s, 1.0f, c, 1.0f, false);
        g.GlyphSurfaceLine(s, 1 + w, 0, 1.9f, 0, c, 1.0f);
        g.GlyphSurfaceLine(s, -1 - w, 0, -1.9f, 0, c, 1.0f);
        g.GlyphSurfaceLine(s, 0, 1 + w, 0, 1.9f, c, 1.0f);
        g.GlyphSurfaceLine(s, 0, -1 - w, 0, -1.9f, c, 1.0f);
        break;
    }
    case kSkyKindOpenCluster:
        // Dotted, matching the dotted pen of the printed symbol.
        g.GlyphSurfaceCircle(s, 1.0f, 0x60A0B8, 1.0f, true);
        break;
    case kSkyKindDiffuseNebula:
        GlyphSurfacePolyline(g, s, 0xE04030, {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}, {-1, -1}});
        break;
    case kSkyKindStar:
    case kSkyKindUnknown:
        g.GlyphSurfaceLine(s, -1, -1, 1, 1, 0x808080, 1.0f);
        g.GlyphSurfaceLine(s, -1, 1, 1, -1, 0x808080, 1.0f);
        break;
    case kSkyKindAsteroid:
        g.GlyphSurfaceCircle(s, 1.0f, 0x60C0E0, MinorBodyOpacity(mag, 0.65f), false);
        break;
    case kSkyKindComet: {
        // The head and both tail lines share one opacity, which falls to 0.3 for faint comets. The
        // tail opens from 0.5 to 1.2 on either side and turns with the position angle.
        const float o = MinorBodyOpacity(mag, 0.7f);
        g.GlyphSurfaceCircle(s, 1.0f, 0x3088FF, o, false);
        g.GlyphSurfaceLine(s, 1.2f, 0.5f, 3.5f, 1.2f, 0x3090FF, o);
        g.GlyphSurfaceLine(s, 1.2f, -0.5f, 3.5f, -1.2f, 0x3090FF, o);
        break;
    }
    case kSkyKindVariableStar:
        GlyphSurfacePolyline(g, s, 0x508060, {{-1, 0}, {0, 1}, {1, 0}, {0, -1}, {-1, 0}});
        break;
    default:
        break;
    }
}

// Sets neither colour nor opacity; the lines come out in whatever pen the caller has chosen. Kinds
// not listed draw nothing and are left with their label.
void DrawSymbolOnCanvas(const TAtlasGlyph& g, IAtlasCanvas& c, int32_t kind)
{
    switch (kind) {
    case kSkyKindGalaxy:
        g.GlyphEllipse(c);
        break;
    case kSkyKindGlobularCluster:
        g.GlyphCircle(c, 1.0f);
        g.GlyphLine(c, -1, 0, 1, 0);
        g.GlyphLine(c, 0, -1, 0, 1);
        break;
    case kSkyKindPlanetaryNebula:
        g.GlyphCircle(c, 1.0f);
        g.GlyphLine(c, 1, 0, 1.9f, 0);
        g.GlyphLine(c, -1, 0, -1.9f, 0);
        g.GlyphLine(c, 0, 1, 0, 1.9f);
        g.GlyphLine(c, 0, -1, 0, -1.9f);
        break;
    case kSkyKindOpenCluster:
        // The dotted style stays set after the return, which is why DrawObjectSymbol goes back to
        // a solid pen before each printed symbol.
        c.SetPenStyle(TAtlasPenStyle::Dot);
        g.GlyphCircle(c, 1.0f);
        break;
    case kSkyKindDiffuseNebula:
        GlyphPolyline(g, c, {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}, {-1, -1}});
        break;
    case kSkyKindStar:
    case kSkyKindUnknown:
        g.GlyphLine(c, -1, -1, 1, 1);
        g.GlyphLine(c, -1, 1, 1, -1);
        break;
    case kSkyKindAsteroid:
        g.GlyphCircle(c, 1.0f);
        break;
    case kSkyKindComet:
        g.GlyphCircle(c, 1.0f);
        g.GlyphLine(c, 1.2f, 0.5f, 3.5f, 1.2f);
        g.GlyphLine(c, 1.2f, -0.5f, 3.5f, -1.2f);
        break;
    case kSkyKindVariableStar:
        GlyphPolyline(g, c, {{-1, 0}, {0, 1}, {1, 0}, {0, -1}, {-1, 0}});
        break;
    default:
        break;
    }
}

uint32_t LabelColour(int32_t kind)
{
    switch (kind) {
    case kSkyKindAsteroid:
    case kSkyKindComet:
        return kLabelColourMinor;
    case kSkyKindNamedStar:
        return kLabelColourStarName;
    case kSkyKindVariableStar:
        return kLabelColourVariable;
    default:
        return kLabelColourDeepSky;
    }
}

} // namespace

// Scales, rotates, mirrors and then shifts, in this order: scaling first keeps the axes attached
// to the turning symbol, and mirroring touches only the horizontal offset. With SizeY 20, a
// quarter turn and the origin at (100, 100), the point (0, 1) lands on (120, 100), mirrored on
// (80, 100).
void TAtlasGlyph::Transform(float& p, float& q) const
{
    // Both scaled values are kept aside, since p is overwritten before q is computed from them.
    const float ps = p * SizeX;
    const float qs = q * SizeY;
    const float x = ps * CosPA + qs * SinPA;
    p = Mirror ? OriginX - x : OriginX + x;
    q = qs * CosPA - ps * SinPA + OriginY;
}

void TAtlasGlyph::GlyphMoveTo(IAtlasCanvas& canvas, float p, float q) const
{
    Transform(p, q);
    if (GlyphFinite(p, q)) canvas.MoveTo(RoundClamped(p), RoundClamped(q));
}

void TAtlasGlyph::GlyphLineTo(IAtlasCanvas& canvas, float p, float q) const
{
    Transform(p, q);
    if (GlyphFinite(p, q)) canvas.LineTo(RoundClamped(p), RoundClamped(q));
}

void TAtlasGlyph::GlyphLine(IAtlasCanvas& canvas, float p1, float q1, float p2, float q2) const
{
    GlyphMoveTo(canvas, p1, q1);
    GlyphLineTo(canvas, p2, q2);
}

void TAtlasGlyph::GlyphCircle(IAtlasCanvas& canvas, float r) const
{
    // Only SizeX counts, and rotation and mirroring are left out, as they do not change a circle.
    // The arc begins and ends at the same top point and so runs all the way round.
    const int32_t radius = RoundClamped(r * SizeX);
    const int32_t x = RoundClamped(OriginX);
    const int32_t y = RoundClamped(OriginY);
    // The box leaves out its right column and bottom row.
    canvas.Arc(x - radius, y - radius, x + radius + 1, y + radius + 1, x, y - radius, x, y - radius);
}

void TAtlasGlyph::GlyphEllipse(IAtlasCanvas& canvas) const
{
    const float k = static_cast<float>(kGlyphBezierK);
    static constexpr int32_t kPoints = 13;
    // Four cubic curves that share their end points, hence 3 * 4 + 1 = 13 points. They run from
    // (-1, 0) over (0, 1), (1, 0) and (0, -1) back to the start, with the control points between
    // them at distance k.
    const float ux[kPoints] = {-1, -1, -k, 0, k, 1, 1, 1, k, 0, -k, -1, -1};
    const float uy[kPoints] = {0, k, 1, 1, 1, k, 0, -k, -1, -1, -1, -k, 0};
    TPoint points[kPoints];
    for (int32_t i = 0; i < kPoints; ++i) {
        float p = ux[i], q = uy[i];
        Transform(p, q);
        p *= kGlyphBezierGrow;
        q *= kGlyphBezierGrow;
        // One unusable point drops the whole ellipse, because the curve needs the complete set.
        if (!GlyphFinite(p, q)) return;
        points[i] = {RoundClamped(p), RoundClamped(q)};
    }
    canvas.PolyBezier(points, kPoints);
}

void TAtlasGlyph::GlyphSurfaceLine(TImg32& surface, float p1, float q1, float p2, float q2, uint32_t colour,
                                   float opacity) const
{
    Transform(p1, q1);
    Transform(p2, q2);
    if (!GlyphFinite(p1, q1) || !GlyphFinite(p2, q2)) return;
    // The surface counts its rows from the opposite edge, so the vertical coordinate is flipped:
    // at height 100, row 0 becomes 99.
    surface.DrawLineDots(p1, SurfaceHeight - 1.0 - q1, p2, SurfaceHeight - 1.0 - q2, colour, opacity, true,
                         false, 0.0f);
}

void TAtlasGlyph::GlyphSurfaceCircle(TImg32& surface, float r, uint32_t colour, float opacity,
                                     bool dotted) const
{
    surface.DrawEllipseDots(RoundClamped(OriginX), SurfaceHeight - RoundClamped(OriginY) - 1, r * SizeX, 1.0,
                            0.0, colour, opacity, dotted);
}

void TAtlasGlyph::GlyphSurfaceEllipse(TImg32& surface, float r, float pa, uint32_t colour) const
{
    // The radius is that of the SizeY axis, and SizeX / SizeY gives the other one, so SizeY must
    // not be 0. At angle 0 the SizeY axis is vertical, which accounts for the quarter turn in the
    // angle.
    surface.DrawEllipseDots(RoundClamped(OriginX), SurfaceHeight - RoundClamped(OriginY) - 1, r * SizeY,
                            SizeX / SizeY, std::numbers::pi / 2 - pa, colour, 1.0f, false);
}

void DrawObjectSymbol(IAtlasCanvas& canvas, TImg32* surface, int32_t x, int32_t y, int32_t size, float mag,
                      float major, float minor, float pa, bool mirror, int32_t kind, std::string_view label,
                      bool printMode, bool highlight, int32_t textHeight)
{
    // From here on the size serves objects without a known extent and the distance of the label;
    // an object with a major axis takes its symbol from the axes.
    size = SymbolSize(kind, size, major, minor, printMode);
    TAtlasGlyph g;
    g.OriginX = static_cast<float>(x);
    g.OriginY = static_cast<float>(y);
    if (surface) g.SurfaceHeight = surface->Height;
    if (major > 0) {
        // Small objects are enlarged to a major axis of 4 with their shape kept: 2 x 1 becomes 4 x
        // 2. The minor axis is computed first, as it needs the old major one.
        if (major < 4) {
            minor = minor / major * 4;
            major = 4;
        }
        g.SizeX = minor;
        g.SizeY = major;
    } else {
        g.SizeX = g.SizeY = static_cast<float>(size);
        // A galaxy of unknown extent is drawn slightly oval, so that it is not taken for a circle.
        if (kind == kSkyKindGalaxy && major == 0) g.SizeX = 0.9f * size;
    }
    // Printed symbols are raised to a SizeX of nearly 10, both axes by the same factor: 4 gives 10
    // / 4.1 and ends at about 9.76. The added 0.1 keeps the divisor above zero.
    if (printMode && g.SizeX < 10) {
        const float f = 10.0f / (g.SizeX + 0.1f);
        g.SizeX *= f;
        g.SizeY *= f;
    }
    g.SinPA = std::sin(pa);
    g.CosPA = std::cos(pa);
    g.Mirror = mirror;
    if (!SymbolShown(kind)) return;
    if (printMode) {
        canvas.SetPenStyle(TAtlasPenStyle::Solid);
        // On screen without a surface neither branch runs, and only the label is drawn.
        DrawSymbolOnCanvas(g, canvas, kind);
    } else if (surface) {
        DrawSymbolOnSurface(g, *surface, kind, pa, mag);
    }
    // A galaxy's label has to clear its longer axis, which the size passed in does not reflect.
    if (kind == kSkyKindGalaxy) size = RoundClamped(std::max(g.SizeX, g.SizeY));
    if (!GlobalOptions.Atlas.ShowLabel) return;
    canvas.SetTransparentBackground();
    const int32_t ly = y - textHeight / 2;
    // Print uses colour 0 without halo or highlight, and a wider gap: a size of 40 puts the text
    // 44 + 20 = 64 pixels to the right.
    if (printMode) {
        canvas.SetFontColor(0);
        canvas.TextOut(x + RoundClamped(size * 1.1) + 20, ly, label);
        return;
    }
    uint32_t colour = LabelColour(kind);
    if (highlight) colour = ColorAdd(colour, kLabelHighlight);
    // The gap for a named star follows the surface's width instead of the object's size: 1024
    // pixels give 2, and so an offset of 2 + 6 = 8.
    if (kind == kSkyKindNamedStar) size = surface ? surface->Width / 512 : 0;
    canvas.SetFontColor(colour);
    canvas.TextOutHalo(x + RoundClamped(size * 1.1) + 6, ly, label, GlobalOptions.Atlas.FontOutline);
}

void DrawPrintedStar(IAtlasCanvas& canvas, int32_t x, int32_t y, int32_t sizeIndex, int32_t unit)
{
    // A higher index means a smaller star. Those above 27 are left out, and those below 10 are
    // drawn as 10.
    if (sizeIndex > 27) return;
    const int32_t i = std::max(sizeIndex, 10);
    // Each index step changes the radius by 13 %. With unit 4, index 27 gives 4 pixels and index
    // 10 about 32; the limits are then the smaller of unit and 8, and 100.
    int32_t r = RoundClamped(std::pow(1.13, 27 - i) * (unit + 1.0) * 0.8);
    r = std::clamp(r, std::min(unit, 8), 100);
    canvas.Ellipse(x - r, y - r, x + r + 1, y + r + 1);
}

void DrawPrintedDisc(IAtlasCanvas& canvas, int32_t x, int32_t y, int32_t radius, int32_t unit)
{
    // Small discs are raised to the unit, at most 32, so that they stay visible in print: radius 1
    // with unit 10 becomes 10.
    const int32_t r = std::clamp(radius, std::min(unit, 32), 20000);
    canvas.Ellipse(x - r, y - r, x + r + 1, y + r + 1);
}

} // namespace ov
