/*
 * Supplies the two bitmap fonts that the grid cells draw their values with. Glyphs start as
 * character art, are painted into a 32-bit design bitmap and are read back from it as intensities
 * 0 to 3; each font is built this way once, on first use. CellGlyphSlot maps characters to glyphs,
 * and CellTextWidth sums the advances for centring before the drawing code steps through the same
 * advances. The slot order is shared by the art tables, CellGlyphSlot and CellGlyphAdvance.
 */
#include "tools/PixelEditorGlyphs.h"

#include "vcl/TBitmap.h"

#include <string_view>

namespace ov {

namespace {

// Design art, rows top first: "." paper, ":" a faint shade, "+" half ink,
// "#" full ink. Digits keep their last column free so that glyphs set at
// their advances never touch; "m" and "g" only ever end a text.
constexpr int32_t kCellSmallW = 5;
constexpr int32_t kCellSmallH = 9;
// The position in the table is the slot number that CellGlyphSlot returns, so entries cannot be
// reordered here alone. Each string must hold kCellSmallW characters, since CellDesignFrom indexes
// it without a check.
constexpr std::string_view kCellSmallArt[TCellFont::kSlots][kCellSmallH] = {
    {".....", ".##..", "#..#.", "#..#.", "#..#.", "#..#.", "#..#.", ".##..", "....."}, // 0
    {".....", ".#...", "##...", ".#...", ".#...", ".#...", ".#...", ".#...", "....."}, // 1
    {".....", ".##..", "#..#.", "...#.", "..#..", ".#...", "#....", "####.", "....."}, // 2
    {".....", "###..", "...#.", "...#.", ".##..", "...#.", "...#.", "###..", "....."}, // 3
    {".....", "..#..", ".##..", "#.#..", "#.#..", "####.", "..#..", "..#..", "....."}, // 4
    {".....", "####.", "#....", "###..", "...#.", "...#.", "#..#.", ".##..", "....."}, // 5
    {".....", ".##..", "#....", "#....", "###..", "#..#.", "#..#.", ".##..", "....."}, // 6
    {".....", "###..", "..#..", "..#..", ".#...", ".#...", ".#...", ".#...", "....."}, // 7
    {".....", ".##..", "#..#.", "#..#.", ".##..", "#..#.", "#..#.", ".##..", "....."}, // 8
    {".....", ".##..", "#..#.", "#..#.", ".###.", "...#.", "...#.", ".##..", "....."}, // 9
    {".....", ".....", ".....", ".....", "##...", ".....", ".....", ".....", "....."}, // -
    {".....", ".....", ".....", ".....", ".....", ".....", ".....", "#....", "....."}, // .
    {".....", ".....", ".....", "####+", "#.#.#", "#.#.#", "#.#.#", "#.#.#", "....."}, // m
    {".....", ".....", ".....", ".###.", "#..#.", "#..#.", ".###.", "...#.", "###.."}, // g
    {".....", ".....", ".....", ".....", ".....", ".....", ".....", ".....", "....."}, // blank
    {".....", ".....", ".....", ".....", ".....", ".....", ".....", ".....", "....."},
};

constexpr int32_t kCellBigW = 6;
// Width times height must fit the 6 * 11 entries per glyph of TCellFont::Pixels, which this font
// fills completely; ReadCellFont does not check it.
constexpr int32_t kCellBigH = 11;
constexpr std::string_view kCellBigArt[TCellFont::kSlots][kCellBigH] = {
    {"......", ".###..", "#...#.", "#...#.", "#...#.", "#...#.", "#...#.", "#...#.", "#...#.", ".###..",
     "......"}, // 0
    {"......", "..#...", ".##...", "#.#...", "..#...", "..#...", "..#...", "..#...", "..#...", "..#...",
     "......"}, // 1
    {"......", ".###..", "#...#.", "....#.", "....#.", "...#..", "..#...", ".#....", "#.....", "#####.",
     "......"}, // 2
    {"......", "####..", "....#.", "....#.", "....#.", ".###..", "....#.", "....#.", "....#.", "####..",
     "......"}, // 3
    {"......", "...#..", "..##..", ".#.#..", "#..#..", "#..#..", "#####.", "...#..", "...#..", "...#..",
     "......"}, // 4
    {"......", "#####.", "#.....", "#.....", "####..", "....#.", "....#.", "....#.", "#...#.", ".###..",
     "......"}, // 5
    {"......", ".###..", "#.....", "#.....", "####..", "#...#.", "#...#.", "#...#.", "#...#.", ".###..",
     "......"}, // 6
    {"......", "####..", "...#..", "...#..", "..#...", "..#...", ".#....", ".#....", ".#....", ".#....",
     "......"}, // 7
    {"......", ".###..", "#...#.", "#...#.", "#...#.", ".###..", "#...#.", "#...#.", "#...#.", ".###..",
     "......"}, // 8
    {"......", ".###..", "#...#.", "#...#.", "#...#.", ".####.", "....#.", "....#.", "....#.", ".###..",
     "......"}, // 9
    {"......", "......", "......", "......", "......", "###...", "......", "......", "......", "......",
     "......"}, // -
    {"......", "......", "......", "......", "......", "......", "......", "......", "##....", "##....",
     "......"}, // .
    {"......", "......", "......", "......", "####+.", "#.#.#.", "#.#.#.", "#.#.#.", "#.#.#.", "#.#.#.",
     "......"}, // m
    {"......", "......", "......", "......", ".####.", "#...#.", "#...#.", "#...#.", ".####.", "....#.",
     "####.."}, // g
    {"......", "......", "......", "......", "......", "......", "......", "......", "......", "......",
     "......"}, // blank
    {"......", "......", "......", "......", "......", "......", "......", "......", "......", "......",
     "......"},
};

// The design colour of an art character: its grey level carries the
// intensity in the top two bits of the red byte, inverted.
uint32_t CellDesignColorOf(char art)
{
    // The four levels fall into different quarters of 0..255, so the top two bits tell them apart
    // when the bitmap is read back. A character other than the three tested below counts as paper.
    uint32_t level = 255; // paper
    if (art == ':') level = 160;
    if (art == '+') level = 96;
    if (art == '#') level = 0;
    return (level << 16) | (level << 8) | level;
}

template <int32_t W, int32_t H>
vcl::TBitmap CellDesignFrom(const std::string_view (&art)[TCellFont::kSlots][H])
{
    vcl::TBitmap bitmap(W * TCellFont::kSlots, H, vcl::TPixelFormat::pf32bit);
    for (int32_t k = 0; k < TCellFont::kSlots; k++)
        for (int32_t top = 0; top < H; top++) {
            uint32_t* row = bitmap.Pixels32FromBottom(H - 1 - top);
            for (int32_t c = 0; c < W; c++)
                row[k * W + c] = CellDesignColorOf(art[k][top][c]);
        }
    return bitmap;
}

TCellFont MakeCellFont(int32_t w, int32_t h, int32_t extra, const vcl::TBitmap& design)
{
    TCellFont font;
    // ReadCellFont takes its loop bounds and row stride from the font, so the size has to be set
    // before the call.
    font.Width = w;
    font.Height = h;
    font.ExtraAdvance = extra;
    ReadCellFont(font, design);
    return font;
}

} // namespace

int32_t CellGlyphSlot(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    switch (c) {
    case '-':
        return 10;
    case '.':
        return 11;
    case 'm':
        return 12;
    case 'g':
        return 13;
    default:
        return TCellFont::kBlank;
    }
}

// An advance may be smaller than the glyph's width: a small "1" moves the pen 3 while its box is 5
// wide. The next glyph's box then overlaps empty columns, which works because DrawGlyph leaves low
// intensities undrawn.
int32_t CellGlyphAdvance(const TCellFont& font, int32_t slot)
{
    int32_t advance = 5;
    if (slot == TCellFont::kBlank) advance = 1;
    if (slot == 10 || slot == 11 || slot == 1) advance = 3;
    if (slot == 7) advance = 4;
    return advance + font.ExtraAdvance;
}

int32_t CellTextWidth(const TCellFont& font, std::string_view text)
{
    // "-1.5" is 3 + 3 + 3 + 5 = 14 pixels in the small font and 22 in the big one, where each
    // glyph adds 2.
    int32_t width = 0;
    for (char c : text)
        width += CellGlyphAdvance(font, CellGlyphSlot(c));
    return width;
}

void ReadCellFont(TCellFont& font, const vcl::TBitmap& design)
{
    // A design in another pixel format or too small leaves the glyphs as they were, which for a
    // new font means all zero and so no ink. A larger design is accepted; just its leftmost
    // columns and bottom rows are read.
    if (design.PixelFormat() != vcl::TPixelFormat::pf32bit ||
        design.Width() < font.Width * TCellFont::kSlots || design.Height() < font.Height)
        return;
    for (int32_t k = 0; k < TCellFont::kSlots; k++)
        for (int32_t r = 0; r < font.Height; r++) {
            const uint32_t* row = design.Pixels32FromBottom(r);
            for (int32_t c = 0; c < font.Width; c++) {
                const uint32_t red = (row[k * font.Width + c] >> 16) & 0xFF;
                // Red 0..63 gives 3, 64..127 gives 2, 128..191 gives 1 and 192..255 gives 0.
                font.Pixels[k][r * font.Width + c] = static_cast<uint8_t>((red >> 6) ^ 3);
            }
        }
}

vcl::TBitmap SmallCellFontDesign()
{
    return CellDesignFrom<kCellSmallW, kCellSmallH>(kCellSmallArt);
}

vcl::TBitmap BigCellFontDesign()
{
    return CellDesignFrom<kCellBigW, kCellBigH>(kCellBigArt);
}

const TCellFont& SmallCellFont()
{
    // A function-local static is built on the first call, and C++ guards this against concurrent
    // callers; the reference stays valid until static destruction at program end.
    static const TCellFont font = MakeCellFont(kCellSmallW, kCellSmallH, 0, SmallCellFontDesign());
    return font;
}

const TCellFont& BigCellFont()
{
    static const TCellFont font = MakeCellFont(kCellBigW, kCellBigH, 2, BigCellFontDesign());
    return font;
}

} // namespace ov
