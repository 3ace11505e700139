#pragma once

#include <cstdint>

namespace ov {

class TAstroDocument;

// What the mask tools palette does without its window. The palette only
// stores the tool and the combination mode; the image windows' mask drag
// tools read them.
namespace masktools {

// The panels a tool needs: Fill and Value the tolerance, Brush its size and
// shape, Move the shift arrows.
struct TPanels
{
    bool Fill = false;
    bool Brush = false;
    bool Move = false;
};
TPanels PanelsFor(int32_t tool);

// The brush size edit steps by 1 below 50 and by 2 from 50.
double BrushSizeIncrement(int32_t size);

enum class TShiftArrow
{
    Left,
    Right,
    Up,
    Down
};

// Moves the document's active mask by N pixels (rows count upwards, so Up
// is +N in y), marks it changed and shows it; no undo copy. False without a
// document or an active mask.
bool ShiftMask(TAstroDocument* document, TShiftArrow arrow, int32_t n);

// "Undo/Redo": exchanges the document's mask with the undo buffer when the
// buffer holds this mask's state; a mask without values of the buffer's size
// takes the buffer first. A second call swaps back. False when nothing was
// exchanged.
bool UndoRedo(TAstroDocument* document);

// After a change of the mask: a full render while the mask is shown as a
// layer or as transparency, else the window redrawn from its bitmap.
void ShowChangedMask(TAstroDocument& document);

} // namespace masktools

} // namespace ov
