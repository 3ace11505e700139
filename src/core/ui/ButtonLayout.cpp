#include "ui/ButtonLayout.h"

namespace ov {

TButtonPlaces CalcButtonLayout(int32_t width, int32_t height, int32_t glyphWidth, int32_t glyphHeight,
                               int32_t textWidth, int32_t textHeight, TButtonLayout layout, int32_t margin,
                               int32_t spacing, bool rightToLeft)
{
    if (rightToLeft) {
        if (layout == TButtonLayout::blGlyphLeft)
            layout = TButtonLayout::blGlyphRight;
        else if (layout == TButtonLayout::blGlyphRight)
            layout = TButtonLayout::blGlyphLeft;
    }
    const bool across = layout == TButtonLayout::blGlyphLeft || layout == TButtonLayout::blGlyphRight;
    TPoint glyph;
    TPoint text;
    if (across) {
        glyph.y = (height - glyphHeight + 1) / 2;
        text.y = (height - textHeight + 1) / 2;
    } else {
        glyph.x = (width - glyphWidth + 1) / 2;
        text.x = (width - textWidth + 1) / 2;
    }
    if (textWidth == 0 || glyphWidth == 0) spacing = 0;
    const int32_t free = across ? width - glyphWidth - textWidth : height - glyphHeight - textHeight;
    if (margin == -1 && spacing == -1) {
        margin = free / 3;
        spacing = margin;
    } else if (margin == -1) {
        margin = (free - spacing + 1) / 2;
    } else if (spacing == -1) {
        spacing = (free - margin) / 2;
    }
    switch (layout) {
    case TButtonLayout::blGlyphLeft:
        glyph.x = margin;
        text.x = glyph.x + glyphWidth + spacing;
        break;
    case TButtonLayout::blGlyphRight:
        glyph.x = width - margin - glyphWidth;
        text.x = glyph.x - spacing - textWidth;
        break;
    case TButtonLayout::blGlyphTop:
        glyph.y = margin;
        text.y = glyph.y + glyphHeight + spacing;
        break;
    case TButtonLayout::blGlyphBottom:
        glyph.y = height - margin - glyphHeight;
        text.y = glyph.y - spacing - textHeight;
        break;
    }
    return {glyph, {text.x, text.y, text.x + textWidth, text.y + textHeight}};
}

} // namespace ov
