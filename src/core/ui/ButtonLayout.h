#pragma once

#include "vcl/TRect.h"

#include <cstdint>

namespace ov {

// Where a speed button's glyph sits beside its caption.
enum class TButtonLayout : uint8_t
{
    blGlyphLeft,
    blGlyphRight,
    blGlyphTop,
    blGlyphBottom
};

// The places of a glyph and a caption on a button.
struct TButtonPlaces
{
    TPoint Glyph;
    TRect Text;
};

// Places a glyph of GlyphWidth x GlyphHeight and a caption measured as
// TextWidth x TextHeight on a client of Width x Height. Left and right
// layouts centre both vertically, top and bottom layouts horizontally.
// Margin is the gap from the edge to the glyph, Spacing the gap between glyph
// and caption; -1 spreads the free space: both -1 give a third each, Margin -1
// alone centres the pair, Spacing -1 alone leaves the same gap behind the
// caption. Without a caption or without a glyph the spacing is 0. A right-to-
// left reading order swaps the left and right layouts.
TButtonPlaces CalcButtonLayout(int32_t width, int32_t height, int32_t glyphWidth, int32_t glyphHeight,
                               int32_t textWidth, int32_t textHeight, TButtonLayout layout, int32_t margin,
                               int32_t spacing, bool rightToLeft = false);

} // namespace ov
