#include "base/image/MaskUndo.h"

#include <algorithm>

namespace ov {

TAMask& MaskUndo()
{
    // Never destroyed: masks destroyed late in the program's exit still ask
    // the buffer whether it holds their state.
    static TAMask* const undo = new TAMask(TAMask::NoSerial{});
    return *undo;
}

void ClearMaskUndo()
{
    TAMask& undo = MaskUndo();
    undo.FreeData();
    undo.SetSerial(0);
}

bool TAMask::InUndoBuffer() const
{
    return serial_ != 0 && serial_ == MaskUndo().Serial();
}

void TAMask::SaveToUndo() const
{
    TAMask& undo = MaskUndo();
    if (data_ == nullptr || this == &undo) return;
    // Until the copy is complete the buffer belongs to no mask.
    undo.SetSerial(0);
    AssignTo(undo);
    undo.SetSerial(serial_);
}

void TAMask::RestoreFromUndo()
{
    const TAMask& undo = MaskUndo();
    if (InUndoBuffer() && undo.SameSize(*this) && undo.IsAllocated()) undo.CopyDataTo(*this);
}

void TAMask::SwapWithUndo()
{
    TAMask& undo = MaskUndo();
    if (this == &undo || !InUndoBuffer() || !undo.SameSize(*this) || data_ == nullptr ||
        undo.data_ == nullptr)
        return;
    // The values change places; the blocks stay where they are, so addresses
    // handed out by PixelPtr keep their mask.
    std::swap_ranges(data_, data_ + count_, undo.data_);
    std::swap(Bounds, undo.Bounds);
    std::swap(BoundsValid, undo.BoundsValid);
}

} // namespace ov
