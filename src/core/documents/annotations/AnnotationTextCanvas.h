#pragma once

#include "vcl/TRect.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace ov {

namespace vcl {
class TBitmap;
}

// What annotation texts need of a canvas over the bitmap the figures are
// drawn into. Coordinates are the bitmap's, y downward (row 0 at the top);
// texts are UTF-8. The window layer supplies the real one; without it (no
// display) the texts are left out and the figures are still drawn.

struct TAnnFont
{
    std::string Name;
    // Points at the screen's pixels per inch.
    int32_t Size = 10;
    // $00BBGGRR.
    uint32_t Color = 0;
    bool Bold = false;
    bool Italic = false;
};

// Where one line of text sits relative to its reference point.
enum TAnnTextAlign : uint8_t
{
    ataCenterBottom,  // centred, the bottom of the text on the point
    ataCenterTop,     // centred, the top of the text on the point
    ataRightBaseline, // ending at the point, on its baseline
    ataLeftBaseline,  // starting at the point, on its baseline
    ataCenterBaseline // centred on the baseline
};

// The horizontal alignment of a text box's lines.
enum TAnnBoxAlign : uint8_t
{
    abaLeft,
    abaCenter,
    abaRight
};

class IAnnotationTextCanvas
{
public:
    virtual ~IAnnotationTextCanvas() = default;

    virtual void SetFont(const TAnnFont& font) = 0;
    // The extent of Text written on one line.
    virtual int32_t TextWidth(std::string_view text) = 0;
    virtual int32_t TextHeight(std::string_view text) = 0;
    // One line at (X, Y), the background left as it is; with Halo first in
    // the font colour's shadow at the eight pixels around its place.
    virtual void TextOutAligned(int32_t x, int32_t y, TAnnTextAlign align, std::string_view text,
                                bool halo) = 0;
    // The height Text takes word-wrapped to the width of Rect (CR starts a
    // new line).
    virtual int32_t WrappedTextHeight(const TRect& rect, std::string_view text) = 0;
    // Text word-wrapped into Rect (right and bottom exclusive), clipped to
    // it, the last line that fits ending in an ellipsis when text is left.
    virtual void DrawWrappedText(const TRect& rect, TAnnBoxAlign align, std::string_view text, bool halo) = 0;
};

using TAnnotationTextCanvasMaker = std::function<std::unique_ptr<IAnnotationTextCanvas>(vcl::TBitmap&)>;

// The window layer installs its maker at start; an empty one takes it away.
void SetAnnotationTextCanvasMaker(TAnnotationTextCanvasMaker maker);
// A text canvas over Bitmap (32 bits per pixel), null when none is installed.
std::unique_ptr<IAnnotationTextCanvas> MakeAnnotationTextCanvas(vcl::TBitmap& bitmap);

} // namespace ov
