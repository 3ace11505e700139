/*
 * Sets the display range of a camera document from the chosen mode, then darkens simulated frames.
 */
#include "devicewindows/CameraDisplayLevels.h"

#include "base/display/TAVisu.h"
#include "documents/uAstroDoc.h"

namespace ov {

void ApplyCameraDisplayLevels(TAstroDocument& document, int32_t mode, int32_t low, int32_t high, int32_t exp,
                              bool simulator)
{
    switch (mode) {
    case 0:
        document.AutoDisplayRange();
        break;
    case 1:
        // The numbering is crossed: mode 1 asks for preset 1, mode 2 for preset 0.
        document.DisplayPresetRange(1);
        break;
    case 2:
        document.DisplayPresetRange(0);
        break;
    default:
        // The stretch comes from the options file, which may hold any number.
        document.SetDisplayRange(static_cast<float>(low), static_cast<float>(high),
                                 TAVisu::KnownCurveKind(exp));
        break;
    }
    // Has to follow the switch, since it shifts the levels just chosen there.
    if (simulator && mode != 3) document.Image->StepLevels(-2, false, false);
}

} // namespace ov
