#pragma once

#include <cstdint>

// How far guiding has settled since the last start or dither, as both guide
// windows keep it and the camera window, the sequencer and scripts read it.
namespace ov::GuideSettle {

// No correction yet.
inline constexpr int32_t Reset = 0;
// The latest correction sent a pulse.
inline constexpr int32_t Settling = 1;
// The latest correction sent none.
inline constexpr int32_t Done = 2;

} // namespace ov::GuideSettle
