/*
 * Handles the brush and clone tools: switching modes, painting strokes into the image, and the
 * outlines shown at the mouse. A mouse move goes through ToolMove to PaintAt, which converts
 * window coordinates to a cell, skips a cell it has just painted and changes pixels only inside
 * Backup. LastCell and LastMouse carry the stroke from one move to the next, and ModeChanged
 * clears the stroke state when a mode button is clicked.
 */
#include "base/Colors.h"
#include "base/Random.h"
#include "documents/uAstroDoc.h"
#include "tools/PixelEditor.h"

#include <cmath>

namespace ov {

namespace {

// Red sits in the low byte here, the reverse of the grid's bitmap colours.
constexpr vcl::TColor PaintOutlineColour(uint32_t r, uint32_t g, uint32_t b)
{
    return r | (g << 8) | (b << 16);
}
constexpr vcl::TColor kPaintOutline = PaintOutlineColour(96, 96, 96);
constexpr vcl::TColor kCloneOutline = PaintOutlineColour(48, 96, 144);
constexpr vcl::TColor kCloneSourceOutline = PaintOutlineColour(144, 96, 48);

} // namespace

void TPixelEditor::ButPaintClick()
{
    // A click while cloning switches to painting; a click while already painting leaves paint
    // mode. ButCloneClick mirrors this.
    PaintMode = !PaintMode || CloneMode;
    CloneMode = false;
    ModeChanged();
}

void TPixelEditor::ButCloneClick()
{
    PaintMode = !PaintMode || !CloneMode;
    CloneMode = true;
    ModeChanged();
}

void TPixelEditor::ButExitPaintClick()
{
    if (PaintDown()) ButPaintClick();
    if (CloneDown()) ButCloneClick();
}

void TPixelEditor::ModeChanged()
{
    SourcePicked = false;
    Painting = false;
    LastCell.reset();
    Refresh();
    PrepareEdit();
}

void TPixelEditor::TakeBrushColour(int32_t x, int32_t y)
{
    const TAImage::TRgb p = Image().GetRGB(x, y);
    BrushR = p.R;
    BrushG = p.G;
    BrushB = p.B;
}

void TPixelEditor::ToolMove(int32_t x, int32_t y)
{
    if (Painting) {
        // The midpoint is painted too, which halves the gaps a fast mouse move leaves in the
        // stroke.
        if (LastCell) PaintAt((x + LastMouse.x) / 2, (y + LastMouse.y) / 2);
        PaintAt(x, y);
        LastMouse = {x, y};
        Refresh();
    }
    const TPoint pixel = CellAt(x, y);
    ShowCursorInfoAt(pixel.x, pixel.y);
}

void TPixelEditor::PaintAt(int32_t x, int32_t y)
{
    const TPoint cell = CellAt(x, y);
    if (LastCell && LastCell->x == cell.x && LastCell->y == cell.y) return;
    LastCell = cell;
    const int32_t e = Size;
    // Even sizes extend further right and up: Size 4 covers -1..2 around the cell with its centre
    // at 0.5. With r = 2 the round brush drops the corners, whose distance is about 2.12.
    const int32_t x0 = cell.x - (e - 1) / 2;
    const int32_t y0 = cell.y - (e - 1) / 2;
    const double half = e % 2 == 0 ? 0.5 : 0.0;
    const double cx = cell.x + half;
    const double cy = cell.y + half;
    const double r = e / 2.0;
    PrepareEdit();
    TAImage& image = Image();
    const bool whole = !Document->IsRealValued();
    const float o = Opacity / 100.0f;
    for (int32_t i = y0; i < y0 + e; i++)
        for (int32_t j = x0; j < x0 + e; j++) {
            if (!Square && std::hypot(j - cx, i - cy) > r) continue;
            TAImage::TRgb c =
                CloneMode ? image.GetRGB(j + CloneDX, i + CloneDY) : TAImage::TRgb{BrushR, BrushG, BrushB};
            if (Noise > 0) {
                const float n = RandomGaussApprox(Noise);
                c.R += n;
                c.G += n;
                c.B += n;
            }
            // Only pixels the stroke's backup holds may change, so that
            // Undo/Redo can take the whole stroke back.
            const int32_t bj = j - BackupX0;
            const int32_t bi = i - BackupY0;
            if (!Backup || bj < 0 || bi < 0 || bj >= Backup->Width() || bi >= Backup->Height()) continue;
            if (Opacity < 100) {
                // Blending starts from the backup, not the current pixel, so repeated passes do
                // not build up the brush colour: without noise, 200 at 25 % opacity over 100 gives
                // 125 each time.
                const TAImage::TRgb before = Backup->GetRGB(bj, bi);
                c = {c.R * o + before.R * (1 - o), c.G * o + before.G * (1 - o),
                     c.B * o + before.B * (1 - o)};
            }
            if (whole) c = {std::nearbyint(c.R), std::nearbyint(c.G), std::nearbyint(c.B)};
            image.SetPixelRGB(j, i, c.R, c.G, c.B);
            RecordFirstEdit(j, i);
            PreviewTick = 0;
        }
}

TPixelEditor::TBrushOutline TPixelEditor::BrushOutline(int32_t x, int32_t y, vcl::TColor colour) const
{
    // The window's y runs downwards, so the half cell up that an even brush needs is subtracted.
    if (Size % 2 == 0) {
        x += CellW / 2;
        y -= CellH / 2;
    }
    if (ZoomLevel > 12) colour = DarkLook ? ColorShadeAdd(colour, 4) : ColorShadeSub(colour, 24);
    const int32_t hx = CellW * Size / 2;
    const int32_t hy = CellH * Size / 2;
    return {x - hx, y - hy, x + hx, y + hy, colour, Square};
}

std::vector<TPixelEditor::TBrushOutline> TPixelEditor::ToolOutlines(int32_t x, int32_t y) const
{
    if (!CloneMode) return {BrushOutline(x, y, kPaintOutline)};
    const TPoint source = SourcePicked ? SourcePoint : TPoint{x + CloneDX * CellW, y - CloneDY * CellH};
    return {BrushOutline(x, y, kCloneOutline), BrushOutline(source.x, source.y, kCloneSourceOutline)};
}

} // namespace ov
