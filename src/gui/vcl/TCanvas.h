#pragma once

#include "vcl/SystemColors.h"
#include "vcl/TRect.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QString>

#include <cstdint>
#include <initializer_list>
#include <optional>

class QPainter;
class QPainterPath;

namespace ov::vcl {

// How the pen combines with the pixels under it.
enum TPenMode : uint8_t
{
    pmCopy,       // the pen colour
    pmXor,        // pixel XOR pen colour: drawing twice restores the pixels
    pmNotXor,     // NOT (pixel XOR pen colour)
    pmMergePenNot // pen colour OR NOT pixel: shows over black and white alike
};

// Lines of the pen: solid, or dotted in runs of 3 pixels, the gaps in the
// brush colour unless the brush is bsClear.
enum TPenStyle : uint8_t
{
    psSolid,
    psDot
};

enum TBrushStyle : uint8_t
{
    bsSolid,
    bsClear // no fill: shapes are outlines, text has no background
};

struct TPen
{
    TColor Color = 0x000000;
    TPenMode Mode = pmCopy;
    TPenStyle Style = psSolid;
};

struct TBrush
{
    TColor Color = 0xFFFFFF;
    TBrushStyle Style = bsSolid;
};

struct TFont
{
    QString Name;     // empty: the application font's family
    int32_t Size = 0; // points at the screen's pixels per inch; 0: the application font's size
    TColor Color = clWindowText;
    bool Bold = false;
    bool Italic = false;

    // The Qt font, sized in pixels: Size × ScreenPixelsPerInch / 72, rounded.
    QFont ToQFont() const;
};

// The pixel value GetPixel gives outside the image.
inline constexpr TColor CLR_INVALID = 0xFFFFFFFFu;

// Drawing on an image with the rules of the Windows canvas the program's
// drawing code was written for: a line from MoveTo to LineTo leaves out its
// end point; rectangles (FillRect, FrameRect, Rectangle, Ellipse) cover Left
// to Right - 1 and Top to Bottom - 1; colours are $00BBGGRR or system colours.
// Everything is clipped to the image: a line reaching far outside costs only
// its pixels inside. Shapes are drawn without antialiasing; text is drawn as
// Qt renders the font. A dotted pen's pattern starts at each MoveTo and runs
// on through the lines that follow.
//
// The image must stay alive while the canvas is used; an image that is not 32
// bits per pixel is converted to Format_RGB32 by the constructor.
class TCanvas
{
public:
    explicit TCanvas(QImage& image);

    TPen Pen;
    TBrush Brush;
    TFont Font;

    QImage& Image() { return image_; }

    TPoint PenPos() const { return penPos_; }
    void MoveTo(int32_t x, int32_t y)
    {
        penPos_ = {x, y};
        dotPhase_ = 0;
    }
    // A line in the pen's colour, mode and style from the pen position to
    // (x, y), without (x, y) itself, which becomes the pen position.
    void LineTo(int32_t x, int32_t y);
    // MoveTo the first point, LineTo each of the others.
    void Polyline(const TPoint* points, int32_t count);
    void Polyline(std::initializer_list<TPoint> points)
    {
        Polyline(points.begin(), static_cast<int32_t>(points.size()));
    }

    // Fills the rectangle with the brush colour (the pen mode does not apply).
    void FillRect(const TRect& rect);
    // A one-pixel frame just inside the rectangle in the brush colour.
    void FrameRect(const TRect& rect);
    // Outline in the pen, inside filled with the brush (unless bsClear), both
    // in the pen mode.
    void Rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom);
    void Rectangle(const TRect& rect) { Rectangle(rect.Left, rect.Top, rect.Right, rect.Bottom); }
    // The ellipse inside the rectangle: outline in the pen, inside in the brush.
    void Ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom);
    // The arc of the ellipse inside the rectangle, in the pen, counter-
    // clockwise from the ray towards (X3, Y3) to the ray towards (X4, Y4);
    // the same ray twice gives the whole ellipse.
    void Arc(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t x3, int32_t y3, int32_t x4,
             int32_t y4);
    // Cubic Bezier pieces in the pen: the first point, then three points
    // (two controls and the end) per piece; a last incomplete piece is left
    // out.
    void PolyBezier(const TPoint* points, int32_t count);
    // The focus frame: every other pixel of the rectangle's border inverted,
    // so drawing it twice restores the pixels.
    void DrawFocusRect(const TRect& rect);

    // Text in the font, its cell's top-left corner at (x, y); the cell
    // (TextWidth × TextHeight) is filled with the brush colour first unless
    // the brush is bsClear.
    void TextOut(int32_t x, int32_t y, const QString& text);
    int32_t TextWidth(const QString& text) const;
    int32_t TextHeight(const QString& text) const;

    // Draws Graphic with its top-left corner at (x, y); transparent pixels of
    // the graphic leave the canvas as it was.
    void Draw(int32_t x, int32_t y, const QImage& graphic);

    // The pixel at (x, y) as $00BBGGRR; CLR_INVALID outside the image.
    TColor Pixel(int32_t x, int32_t y) const;
    // Sets one pixel (nothing outside the image).
    void SetPixel(int32_t x, int32_t y, TColor color);

private:
    // The Qt font of Font and its metrics. Text is drawn and measured many
    // times in one font, so they are made again only when Font, the
    // application font or the screen's pixels per inch changed.
    const QFont& QtFont() const;
    const QFontMetrics& Metrics() const;

    // The pen's colour, mode and style on a painter, without antialiasing.
    void PreparePen(QPainter& painter) const;
    // Draws the path's outline in the pen, without antialiasing.
    void StrokePath(const QPainterPath& path);
    // One pixel combined with Color in Mode; nothing outside the image.
    void Plot(int32_t x, int32_t y, QRgb color, TPenMode mode);
    // The rectangle clipped to the image, every pixel combined in Mode.
    void Fill(const TRect& rect, QRgb color, TPenMode mode);

    QImage& image_;
    TPoint penPos_;
    // Pixels of the dotted pattern drawn since the last MoveTo.
    int64_t dotPhase_ = 0;
    // What the font below was made from, and the font with its metrics.
    mutable TFont fontMadeFrom_;
    mutable QFont appFontMadeFrom_;
    mutable int32_t ppiMadeFrom_ = 0;
    mutable QFont qtFont_;
    mutable std::optional<QFontMetrics> metrics_;
};

} // namespace ov::vcl
