/*
 * Chooses black, white and curve for a small camera frame and applies them in a separate step. The
 * levels are returned by value, so the frame stays unchanged until ApplyFocusDisplayLevels is
 * called.
 */
#include "devicewindows/FocusDisplayLevels.h"

#include "base/display/TAVisu.h"
#include "base/image/PlaneStatistics.h"
#include "base/image/TAImage.h"
#include "base/options/TCameraImageOptions.h"

namespace ov {

namespace {

// Automatic and preset levels use the steeper display curve.
constexpr int32_t kFocusDisplayCurve = -2;

} // namespace

TFocusDisplayLevels FocusDisplayLevels(const TAImage& frame, int32_t mode, const TCameraImageOptions& look)
{
    TFocusDisplayLevels levels;
    // White and curve start with the values of mode 0; the other modes overwrite what they need.
    levels.White = frame.Maximum;
    levels.Curve = kFocusDisplayCurve;
    switch (mode) {
    case 0:
        // Only the lower end of the sampled range is used, as white stays at the maximum.
        levels.Black = SamplePercentileRange(*frame.Main, 0.1, 0.9).Lo;
        break;
    case 1:
    case 2: {
        // Mode 1 takes preset 1 and mode 2 preset 0; both keep the curve set above.
        const TDisplayLevels preset = frame.PercentileLevels(mode == 1 ? 1 : 0);
        levels.Black = preset.Black;
        levels.White = preset.White;
        break;
    }
    default:
        levels.Black = static_cast<float>(look.FocusVMin);
        levels.White = static_cast<float>(look.FocusVMax);
        levels.Curve = TAVisu::KnownCurveKind(look.FocusVExp);
        break;
    }
    return levels;
}

void ApplyFocusDisplayLevels(TAImage& frame, const TFocusDisplayLevels& levels,
                             const TCameraImageOptions& look)
{
    frame.SetLevels(levels.Black, levels.White, levels.Curve);
    frame.SetPaletteKind(look.FocusVPalette, 0);
}

} // namespace ov
