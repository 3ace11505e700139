#pragma once

#include <cstdint>

namespace ov {

// Stores Base + k for each bit k set in the Words words of Marks (bit k % 64
// of word k / 64), in order, into Out, which must have room for 64 x Words
// numbers; answers how many. Only for processors with POPCNT and BMI1
// (platform::CPUHasBMI).
int32_t MarkedNumbersBmi(const uint64_t* marks, int32_t words, int32_t base, int32_t* out);

} // namespace ov
