#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace ov {

namespace vcl {
class TBitmap;
}

// The two cell fonts of the pixel editor. Each has 16 slots: the digits 0..9,
// "-" (10), "." (11), "m" (12), "g" (13) and the blank (14); slot 15 stays
// empty. A glyph pixel is an intensity 0..3 (3 is full ink); rows are kept
// bottom row first, like the image rows they are drawn over.
struct TCellFont
{
    static constexpr int32_t kSlots = 16;
    static constexpr int32_t kBlank = 14;
    int32_t Width = 5;
    int32_t Height = 9;
    // Extra advance of every glyph (2 for the big font).
    int32_t ExtraAdvance = 0;
    // Glyph k, row r from the bottom, column c: Pixels[k][r * Width + c].
    std::array<std::array<uint8_t, 6 * 11>, kSlots> Pixels{};

    uint8_t At(int32_t slot, int32_t row, int32_t column) const { return Pixels[slot][row * Width + column]; }
};

// The slot of a character of a cell text; the blank for any other character.
int32_t CellGlyphSlot(char c);
// Pixels the pen moves after a glyph: the blank 1, "-", "." and "1" 3, "7" 4,
// all others 5; plus the font's extra advance.
int32_t CellGlyphAdvance(const TCellFont& font, int32_t slot);
// The sum of the advances of Text's glyphs.
int32_t CellTextWidth(const TCellFont& font, std::string_view text);

// The glyphs of a design bitmap (Font.Width * 16 wide, Font.Height high):
// glyph k in columns k * Width .. k * Width + Width - 1, each pixel's
// intensity (red byte shr 6) xor 3, so black ink is 3 and white paper 0.
void ReadCellFont(TCellFont& font, const vcl::TBitmap& design);

// The design bitmaps of the small (5 x 9, 80 x 9 pixels) and big (6 x 11,
// 96 x 11 pixels) fonts.
vcl::TBitmap SmallCellFontDesign();
vcl::TBitmap BigCellFontDesign();

// The two fonts read from their design bitmaps, made once.
const TCellFont& SmallCellFont();
const TCellFont& BigCellFont();

} // namespace ov
