#pragma once

#include <array>
#include <cstdint>

namespace ov {

// The payloads of the deep-sky data blocks the program ships, as
// little-endian 32-bit words: 12,921 UGC galaxies, 4,076 Abell clusters,
// 1,510 PK and 1,143 PN G planetary nebulae in their record layouts.
extern const std::array<uint32_t, 25842> UgcBlockWords;
extern const std::array<uint32_t, 4076> AcoBlockWords;
extern const std::array<uint32_t, 6040> PKBlockWords;
extern const std::array<uint32_t, 4572> PNGBlockWords;

} // namespace ov
