#pragma once

#include "atlas/CompressedCells.h"

#include <cstdint>
#include <span>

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

using TUcac4CompPlate = TCompressedPlate<TCompactUcac4Item>;

// UCAC4 from compressed cells "z%.2d_%.2d.cmp", in the catalogue folder or
// its "Compressed" folder. One magnitude, no proper motions.
class TUcac4CompProvider : public TCompressedCellProvider
{
public:
    int32_t Query(double ra, double dec, double field, double magBright, double magFaint,
                  std::span<TSkyItemRef> refs, int32_t lastIndex, int32_t start, int32_t maxCount) override;
    // Named "UCAC4 [compressed]" with or without Full.
    bool GetItem(int32_t index, TSkyItem& item, bool full) override;
};

} // namespace ov
