#pragma once

#include <cstdint>

namespace ov {

class TAstroDocument;

// A camera frame's display levels by the image options' mode: 0 automatic,
// 1 and 2 the two presets, any other the fixed Low and High with the
// display curve Exp. The simulated camera's frames, brighter than a real
// sky, then step two levels down unless the levels are fixed.
void ApplyCameraDisplayLevels(TAstroDocument& document, int32_t mode, int32_t low, int32_t high, int32_t exp,
                              bool simulator);

} // namespace ov
