#pragma once

#include <cstdint>

namespace ov {

// Checks SortSingles and SumSingles on random arrays of 1 to 5979 values,
// positive-only and mixed-sign ones, with a 0 and a -0.0 planted. The data
// are seeded from today's local date, so they change daily; true when every
// size passes.
bool LibArraysSelfTest();

// The same check on the data of one seed.
bool LibArraysSelfTest(int32_t seed);

} // namespace ov
