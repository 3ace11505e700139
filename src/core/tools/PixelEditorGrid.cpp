/*
 * Draws the pixel editor's grid of magnified image pixels into GridBitmap, with values, typed
 * text, cursor frame and point marks over it. Refresh redraws everything and calls OnRefresh;
 * DrawCursorCell redraws the cursor's cell, at low zoom after the whole grid, and calls OnRepaint.
 * Both end in DrawCell, which maps a cell to an image pixel around CentreX and CentreY, fills it
 * and passes its text through DrawCellText to DrawGlyph. Cell rows and bitmap rows both count from
 * the bottom, and the image's y grows with them.
 */
#include "base/Colors.h"
#include "documents/IMainChild.h"
#include "documents/uAstroDoc.h"
#include "tools/PixelEditor.h"
#include "tools/PixelEditorGlyphs.h"

#include <algorithm>
#include <cmath>

namespace ov {

namespace {

// Grid colours as the bitmap holds them, 0x00RRGGBB.
constexpr uint32_t PixelGridRgb(uint32_t r, uint32_t g, uint32_t b)
{
    return (r << 16) | (g << 8) | b;
}
constexpr uint32_t kGridOutsideColour = PixelGridRgb(88, 72, 64);
constexpr uint32_t kGridTypingFillDark = PixelGridRgb(48, 64, 112);
constexpr uint32_t kGridTypingFillLight = PixelGridRgb(144, 208, 255);
constexpr uint32_t kGridCursorFrameDark = PixelGridRgb(232, 232, 160);
constexpr uint32_t kGridCursorFrameLight = PixelGridRgb(0, 0, 128);
constexpr uint32_t kGridPointMarkDark = PixelGridRgb(128, 176, 240);
constexpr uint32_t kGridPointMarkLight = PixelGridRgb(0, 0, 96);
constexpr uint32_t kGridBlack = 0;
constexpr uint32_t kGridWhite = PixelGridRgb(255, 255, 255);
// Star marks are looked up within this radius on the image window.
constexpr int32_t kGridCursorInfoRadius = 3;

// The weight of the display colour in a cell's fill: the rest is black
// (dark look) or white, so that the text stands out on large cells.
double GridCellFillWeight(int32_t level, bool dark)
{
    // From level 13, where each cell carries text, a dark look channel of 200 drops to about 100,
    // which leaves room for the 128 that DrawGlyph adds for full ink.
    if (level <= 10) return 1.0;
    if (level == 11) return dark ? 0.95 : 0.9;
    if (level == 12) return dark ? 0.8 : 0.7;
    return dark ? 0.5 : 0.33333334;
}

uint32_t GridShadeChannels(uint32_t colour, int32_t amount, bool add)
{
    uint32_t result = 0;
    // Channels are limited one by one, so 200 + 128 stops at 255 instead of carrying into the next
    // colour's byte.
    for (int32_t shift = 0; shift <= 16; shift += 8) {
        const int32_t c = static_cast<int32_t>((colour >> shift) & 0xFF);
        const int32_t v = add ? std::min(255, c + amount) : std::max(0, c - amount);
        result |= static_cast<uint32_t>(v) << shift;
    }
    return result;
}

} // namespace

void TPixelEditor::Refresh()
{
    if (!Document) return;
    DrawGrid(Image());
    if (OnRefresh) OnRefresh();
    ShowCursorInfoAt(CurX, CurY);
}

void TPixelEditor::ShowCursorInfoAt(int32_t x, int32_t y)
{
    if (Document && Document->View) Document->View->ShowCursorInfo(x, y, false, kGridCursorInfoRadius);
}

double TPixelEditor::CellValueOf(const TAImage& image, int32_t x, int32_t y) const
{
    const double v = image.GetPixelGray(x, y);
    return image.IsColor() && !image.FloatData ? std::nearbyint(v) : v;
}

uint32_t TPixelEditor::CellFill(const TAImage& image, int32_t x, int32_t y, bool typed) const
{
    if (typed) return DarkLook ? kGridTypingFillDark : kGridTypingFillLight;
    const bool inside = x >= 0 && y >= 0 && x < image.Width() && y < image.Height();
    // The stretch of the document's image serves the undo image too, so a
    // blink shows changed pixels, not a changed stretch.
    const uint32_t base = inside ? image.DisplayColorWithLevels(x, y, Image().Visu) : kGridOutsideColour;
    return ColorBlendF(base, DarkLook ? kGridBlack : kGridWhite, GridCellFillWeight(ZoomLevel, DarkLook));
}

void TPixelEditor::DrawGrid(const TAImage& image)
{
    const int32_t cols = Cols();
    const int32_t rows = Rows();
    // The strips beyond the last whole cell (right and top).
    for (int32_t y = 0; y < GridBitmap.Height(); y++) {
        uint32_t* row = GridBitmap.Pixels32FromBottom(y);
        // Rows beside the cells are filled from the last whole cell to the right, rows above them
        // over the full width: 2 columns of 42-pixel cells start the strip at 84. The cells must
        // not exceed the bitmap, since neither this fill nor DrawCell's fill clips.
        const int32_t from = y < rows * CellH ? cols * CellW : 0;
        std::fill(row + from, row + GridBitmap.Width(), kGridOutsideColour);
    }
    for (int32_t i = 0; i < rows; i++)
        for (int32_t j = 0; j < cols; j++)
            DrawCell(image, j, i);
    // Marks come last because their dots lie on cell borders, which DrawCell would paint over.
    const TStarList& marks = Document->PointsOrStars();
    for (int32_t n = 0; n < marks.Count(); n++) {
        int32_t x = 0;
        int32_t y = 0;
        if (marks.GetPeakPosition(n, x, y)) MarkPoint(x, y);
    }
}

void TPixelEditor::DrawCell(const TAImage& image, int32_t j, int32_t i)
{
    // The cell at column Cols() / 2 and row Rows() / 2 shows the centre pixel; DrawCursorCell and
    // MarkPoint invert this formula and must change with it.
    const int32_t x = j + CentreX - Cols() / 2;
    const int32_t y = i + CentreY - Rows() / 2;
    const bool cursor = x == CurX && y == CurY;
    const bool typed = cursor && Typing;
    const uint32_t fill = CellFill(image, x, y, typed);
    const int32_t left = j * CellW;
    const int32_t bottom = i * CellH;
    const int32_t right = left + CellW - 1;
    const int32_t top = bottom + CellH - 1;
    // The frame gives way while a tool is active, and also while typing below the text level,
    // where the text box spills over the cell.
    const bool framed = cursor && !(Typing && ZoomLevel < kPixelEditorTextLevel) && !ToolActive();
    const uint32_t frame = DarkLook ? kGridCursorFrameDark : kGridCursorFrameLight;
    const bool bevel = ZoomLevel > 10;
    const uint32_t shadow = bevel ? ColorBlendF(fill, kGridBlack, 0.95) : fill;
    const uint32_t light = bevel ? ColorBlendF(fill, kGridWhite, 0.97) : fill;
    for (int32_t v = bottom; v <= top; v++) {
        uint32_t* row = GridBitmap.Pixels32FromBottom(v);
        for (int32_t u = left; u <= right; u++) {
            const bool edge = u == left || u == right || v == bottom || v == top;
            uint32_t c = fill;
            // The left and top edges are tested first, so of the four corners just the bottom
            // right one takes the shadow. Up to level 10 both edge colours equal the fill and no
            // bevel shows.
            if (framed && edge)
                c = frame;
            else if (!framed && (u == left || v == top))
                c = light;
            else if (!framed && (u == right || v == bottom))
                c = shadow;
            row[u] = c;
        }
    }
    const bool inside = x >= 0 && y >= 0 && x < image.Width() && y < image.Height();
    // This return also keeps CellValueOf from being asked for a pixel outside the image.
    if (!inside || !(ZoomLevel >= kPixelEditorTextLevel || typed)) return;
    std::string text;
    if (typed)
        text = ZoomLevel < kPixelEditorTextLevel ? " " + TypedText : TypedText;
    else
        text = FormatCellValue(CellValueOf(image, x, y));
    const TCellFont& font = ZoomLevel > kPixelEditorSmallFontTop ? BigCellFont() : SmallCellFont();
    const int32_t width = CellTextWidth(font, text);
    // On small cells the offsets go negative: " 123" is 14 pixels wide, so in a 2 x 2 cell it
    // starts 6 left of and 3 below the cell's corner.
    const int32_t tx = left + (CellW - width) / 2;
    const int32_t ty = bottom + (CellH - 9) / 2;
    if (ZoomLevel < kPixelEditorTextLevel) {
        // The text is wider than such a cell: its box first takes the fill.
        for (int32_t v = std::max(ty, 0); v < std::min(ty + font.Height, GridBitmap.Height()); v++) {
            uint32_t* row = GridBitmap.Pixels32FromBottom(v);
            for (int32_t u = std::max(tx, 0); u < std::min(tx + width, GridBitmap.Width()); u++)
                row[u] = fill;
        }
    }
    DrawCellText(text, tx, ty);
}

void TPixelEditor::DrawCellText(const std::string& text, int32_t x, int32_t y)
{
    const TCellFont& font = ZoomLevel > kPixelEditorSmallFontTop ? BigCellFont() : SmallCellFont();
    for (char c : text) {
        const int32_t slot = CellGlyphSlot(c);
        DrawGlyph(font, slot, x, y);
        x += CellGlyphAdvance(font, slot);
    }
}

void TPixelEditor::DrawGlyph(const TCellFont& font, int32_t slot, int32_t x, int32_t y)
{
    for (int32_t r = 0; r < font.Height; r++) {
        const int32_t v = y + r;
        if (v < 0 || v >= GridBitmap.Height()) continue;
        uint32_t* row = GridBitmap.Pixels32FromBottom(v);
        for (int32_t c = 0; c < font.Width; c++) {
            const int32_t u = x + c;
            const uint8_t ink = font.At(slot, r, c);
            if (ink < 2 || u < 0 || u >= GridBitmap.Width()) continue;
            if (DarkLook)
                row[u] = GridShadeChannels(row[u], ink == 3 ? 128 : 48, true);
            else
                row[u] = GridShadeChannels(row[u], ink == 3 ? 255 : 32, false);
        }
    }
}

void TPixelEditor::DrawCursorCell()
{
    if (!Document) return;
    // At these levels the typed text overhangs neighbouring cells, so the whole grid is redrawn to
    // clear the previous text. The DrawCell below then repeats the cursor's cell, because
    // neighbours drawn after it have covered part of its text.
    if (ZoomLevel < kPixelEditorTextLevel) DrawGrid(Image());
    const int32_t j = CurX - CentreX + Cols() / 2;
    const int32_t i = CurY - CentreY + Rows() / 2;
    if (j >= 0 && j < Cols() && i >= 0 && i < Rows()) DrawCell(Image(), j, i);
    if (OnRepaint) OnRepaint();
}

void TPixelEditor::MarkPoint(int32_t x, int32_t y)
{
    const int32_t a = (x + Cols() / 2 - CentreX) * CellW;
    const int32_t b = (y + Rows() / 2 - CentreY) * CellH;
    if (a < 0 || b < 0 || a >= GridBitmap.Width() || b >= GridBitmap.Height()) return;
    // The box is even-sized so that the dots (u + v even) meet at all four
    // corners.
    const int32_t w = CellW + (CellW & 1);
    const int32_t h = CellH + (CellH & 1);
    const uint32_t colour = DarkLook ? kGridPointMarkDark : kGridPointMarkLight;
    for (int32_t v = 0; v <= h; v++)
        for (int32_t u = 0; u <= w; u++) {
            if ((u + v) % 2 != 0 || !(u == 0 || v == 0 || u == w || v == h)) continue;
            // The box starts one pixel left of and below the cell: a 15-pixel cell gives w = 16
            // and dots from a - 1 to a + 15, one pixel beyond the cell on both sides.
            const int32_t px = a + u - 1;
            const int32_t py = b + v - 1;
            if (px < 0 || py < 0 || px >= GridBitmap.Width() || py >= GridBitmap.Height()) continue;
            GridBitmap.Pixels32FromBottom(py)[px] = colour;
        }
}

} // namespace ov
