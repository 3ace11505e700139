/*
 * Holds the fill dialog's memory for the run and works out its starting rectangle and field limits
 * from the document.
 */
#include "app/filters/FillValues.h"

#include "base/image/TAImage.h"
#include "documents/uAstroDoc.h"

#include <algorithm>
#include <cmath>

namespace ov {

TFillMemory& FillMemory()
{
    static TFillMemory memory;
    return memory;
}

int32_t FillModeIndex(double p3)
{
    // Clamping would let NaN through, and converting NaN to an integer is undefined.
    if (std::isnan(p3)) return 0;
    // P3 of 2 gives 1; 7 is cut to 2.
    return static_cast<int32_t>(std::nearbyint(std::clamp(p3 - 1.0, 0.0, 2.0)));
}

void PresetFillMemory(const std::array<double, 8>& values)
{
    TFillMemory& memory = FillMemory();
    memory.Value = values[0];
    memory.Noise = values[1];
    memory.ModeIndex = FillModeIndex(values[2]);
    memory.Outside = values[7] != 0.0;
}

TFillFrame FillFrameOf(const TAstroDocument* document)
{
    TFillFrame frame;
    if (document == nullptr || !document->Image) return frame;
    document->GetSelectionRect(frame.Rect);
    frame.MaxX = document->Width() - 1;
    frame.MaxY = document->Height() - 1;
    frame.Masked = document->Image->HasActiveMask();
    return frame;
}

} // namespace ov
