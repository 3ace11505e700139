#pragma once

#include <cstdint>

namespace ov {

// One star of a compressed UCAC4 cell: three little-endian 16-bit words.
// W0 and W1 hold the low 16 bits of the RA and Dec offsets; W2 the
// magnitude in 0.1 mag (bits 0-7), Dec offset bits 16-17 (bits 8-9) and RA
// offset bits 16-19 (bits 10-13).
struct TCompactUcac4Item
{
    static constexpr int32_t kSize = 6;
    uint16_t W0 = 0;
    uint16_t W1 = 0;
    uint16_t W2 = 0;

    static TCompactUcac4Item FromBytes(const uint8_t* p);
    uint32_t RAOffset() const { return W0 + (W2 & 0x3C00u) * 64u; }
    uint32_t DecOffset() const { return W1 + (W2 & 0x0300u) * 256u; }
    uint16_t Magnitude() const { return W2 & 0xFFu; }
};

} // namespace ov
