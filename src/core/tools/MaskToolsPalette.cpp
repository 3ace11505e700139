/*
 * Chooses the option panels for a mask tool and carries out the palette's direct actions on the
 * mask, shifting and undo/redo. Both change the mask in place, mark it changed and then call
 * ShowChangedMask, which renders anew only if the mask is part of the view.
 */
#include "tools/MaskToolsPalette.h"

#include "base/image/MaskUndo.h"
#include "base/image/TAImage.h"
#include "base/image/TAMask.h"
#include "base/options/TOVOptions.h"
#include "documents/uAstroDoc.h"

namespace ov::masktools {

namespace {

constexpr int32_t kToolFill = 3;
constexpr int32_t kToolValue = 4;
constexpr int32_t kToolMove = 5;
constexpr int32_t kToolBrush = 6;
constexpr int32_t kCoarseBrushFrom = 50;

} // namespace

TPanels PanelsFor(int32_t tool)
{
    TPanels panels;
    panels.Fill = tool == kToolFill || tool == kToolValue;
    panels.Brush = tool == kToolBrush;
    panels.Move = tool == kToolMove;
    return panels;
}

double BrushSizeIncrement(int32_t size)
{
    return size < kCoarseBrushFrom ? 1.0 : 2.0;
}

void ShowChangedMask(TAstroDocument& document)
{
    if (GlobalOptions.MaskLayerView != 0)
        document.UpdateDisplay();
    else
        document.RedrawView();
}

bool ShiftMask(TAstroDocument* document, TShiftArrow arrow, int32_t n)
{
    if (document == nullptr || !document->Image->HasActiveMask()) return false;
    int32_t dx = 0;
    int32_t dy = 0;
    // Exactly one of dx and dy is set: Down with n = 5 shifts by (0, -5).
    switch (arrow) {
    case TShiftArrow::Left:
        dx = -n;
        break;
    case TShiftArrow::Right:
        dx = n;
        break;
    case TShiftArrow::Up:
        dy = n;
        break;
    case TShiftArrow::Down:
        dy = -n;
        break;
    }
    TAMask& mask = document->Image->Mask;
    mask.Shift(dx, dy);
    mask.MarkChanged();
    ShowChangedMask(*document);
    document->UpdateStatisticsWindows(true, 0, 0);
    return true;
}

bool UndoRedo(TAstroDocument* document)
{
    if (document == nullptr) return false;
    TAMask& mask = document->Image->Mask;
    if (!mask.InUndoBuffer()) return false;
    const TAMask& buffer = MaskUndo();
    // A mask without values has nothing to exchange, so it is filled from the buffer before the
    // swap. The size is checked against the image, so that a buffer of other dimensions is not
    // taken over.
    if (!mask.IsAllocated() && buffer.Width() == document->Image->Width() &&
        buffer.Height() == document->Image->Height())
        buffer.AssignTo(mask);
    mask.SwapWithUndo();
    mask.MarkChanged();
    ShowChangedMask(*document);
    document->UpdateMainMenu();
    return true;
}

} // namespace ov::masktools
