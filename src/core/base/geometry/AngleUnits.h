#pragma once

#include <numbers>

namespace ov {

// Angles are radians inside the geometry code; degrees appear at keywords,
// texts and windows.
inline constexpr double kRadPerDeg = std::numbers::pi / 180.0;
inline constexpr double kDegPerRad = 180.0 / std::numbers::pi;

} // namespace ov
