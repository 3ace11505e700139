#pragma once

#include "vcl/TRect.h"

#include <cstdint>
#include <string_view>

namespace ov {

// Lines of the atlas canvas pen.
enum class TAtlasPenStyle : uint8_t
{
    Solid,
    Dot
};

// The canvas the star atlas draws its pen lines, printed symbols and texts
// on: the window's bitmap (sharing its pixels with the chart surface) or a
// printer page. Coordinates are device pixels with y downward; colours are
// $00BBGGRR. Text positions are the text's upper-left corner. The GUI
// implements it over its canvas; tests record the calls.
class IAtlasCanvas
{
public:
    virtual ~IAtlasCanvas() = default;

    virtual void SetPenColor(uint32_t color) = 0;
    virtual void SetPenStyle(TAtlasPenStyle style) = 0;
    virtual void SetBrushColor(uint32_t color) = 0;
    virtual void SetFontColor(uint32_t color) = 0;
    virtual uint32_t FontColor() const = 0;
    // Texts leave the pixels between their letters alone.
    virtual void SetTransparentBackground() = 0;

    virtual void MoveTo(int32_t x, int32_t y) = 0;
    // The line from the pen position to (X, Y), leaving out its end point.
    virtual void LineTo(int32_t x, int32_t y) = 0;
    // Filled in the brush, outlined in the pen; covers Left..Right - 1 and
    // Top..Bottom - 1.
    virtual void Ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom) = 0;
    // The arc of the ellipse in the box, counter-clockwise from the ray
    // towards (X3, Y3) to the ray towards (X4, Y4); the same ray twice is
    // the whole ellipse.
    virtual void Arc(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t x3, int32_t y3,
                     int32_t x4, int32_t y4) = 0;
    // Cubic Bezier pieces: the first point, then three points per piece.
    virtual void PolyBezier(const TPoint* points, int32_t count) = 0;

    virtual void TextOut(int32_t x, int32_t y, std::string_view text) = 0;
    virtual int32_t TextWidth(std::string_view text) = 0;
    virtual int32_t TextHeight(std::string_view text) = 0;
    // The text in the font colour; with Halo first in a contrasting colour
    // at the point and its eight neighbours, so it reads on any background.
    virtual void TextOutHalo(int32_t x, int32_t y, std::string_view text, bool halo) = 0;
};

} // namespace ov
