#pragma once

#include "base/image/TAMask.h"

namespace ov {

// The process-wide undo buffer of selections: it keeps the previous state of
// one image's mask, identified by that mask's serial (0 while it holds
// nothing). The document copies the old selection here before it combines a
// newly drawn shape with it. Created on first use; GUI thread only.
TAMask& MaskUndo();

// Frees the buffer's values and sets its serial to 0.
void ClearMaskUndo();

} // namespace ov
