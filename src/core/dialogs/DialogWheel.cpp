/*
 * Turns wheel movement into a display-range step or a zoom; each call zooms one step by the sign
 * of delta, whatever its size.
 */
#include "dialogs/DialogWheel.h"

#include "base/options/TOVOptions.h"
#include "documents/uAstroDoc.h"

namespace ov {

void DialogWheel(TAstroDocument* document, int32_t delta, vcl::TShiftState shift, bool editFocused)
{
    if (editFocused || document == nullptr || delta == 0) return;
    if (!GlobalOptions.WheelZooms(shift)) {
        document->StepDisplayRangeByWheel(delta, shift, false);
        return;
    }
    if (delta > 0)
        document->ZoomIn();
    else
        document->ZoomOut();
}

} // namespace ov
