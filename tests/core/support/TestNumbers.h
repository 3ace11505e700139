#pragma once

#include <limits>
#include <numbers>

namespace ov::test {

// Numbers the tests of many subsystems compare with.
inline constexpr double kPi = std::numbers::pi;
// Radians per degree.
inline constexpr double kRad = std::numbers::pi / 180.0;
// Degrees per arc second.
inline constexpr double kArcsec = 1.0 / 3600.0;
inline constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
inline constexpr float kInf = std::numeric_limits<float>::infinity();

} // namespace ov::test
