#pragma once

#include "vcl/KeyCodes.h"

#include <cstdint>

namespace ov {

class TAstroDocument;

// The mouse wheel over a repair dialog works on its document's window:
// nothing while the dialog's number edit has the focus (the wheel steps the
// edit there); else it zooms when the options say so for the keys held, or
// steps the display range. The wheel is always taken.
void DialogWheel(TAstroDocument* document, int32_t delta, vcl::TShiftState shift, bool editFocused);

} // namespace ov
