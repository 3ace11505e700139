#pragma once

#include "vcl/KeyCodes.h"

#include <cstdint>

namespace ov {

// Font sizes of the text and script editors as steps from 10 points, in half
// steps from -3 to 6, on a font height given as the platform's Height: the
// negative character height in pixels at the screen's resolution.

inline constexpr double kMinFontStep = -3.0;
inline constexpr double kMaxFontStep = 6.0;

// Height = -round((10 + Step) x pixels per inch / 72): step 0 is 10 points.
void SetFontSizeStep(int32_t& fontHeight, double step);
// Step +- 0.5, kept within -3 .. 6, applied; when the pixel height stayed the
// same, a second half step the same way.
void ChangeFontSizeStep(int32_t& fontHeight, bool up, double& step);
// With Ctrl alone held: 0 (VK_0, VK_NUMPAD0) sets the default step, plus
// (VK_ADD, VK_OEM_PLUS) goes a step up, minus (VK_SUBTRACT, VK_OEM_MINUS)
// down. A handled key becomes 0 and true is returned; anything else is left
// alone.
bool HandleFontZoomKey(int32_t& key, vcl::TShiftState shift, int32_t& fontHeight, double defaultStep,
                       double& step);

} // namespace ov
