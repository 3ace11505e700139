#pragma once

#include "atlas/CompressedCells.h"

#include <cstdint>
#include <span>

namespace ov {

// One star of a compressed Gaia DR2 cell: a little-endian 64-bit word with
// the Dec offset in bits 0-17, the magnitude in millimag in bits 18-31, the
// RA offset in bits 32-51 and a colour code in bits 52-63 (0 = none, else
// BP - RP = (code - 2048) x 0.005). A cell's stars come brightest first.
struct TPackedGaiaStar
{
    static constexpr int32_t kSize = 8;
    uint64_t Bits = 0;

    static TPackedGaiaStar FromBytes(const uint8_t* p);
    uint32_t DecOffset() const { return static_cast<uint32_t>(Bits & 0x3FFFFu); }
    uint32_t StoredMag() const { return static_cast<uint32_t>(Bits >> 18) & 0x3FFFu; }
    uint32_t RAOffset() const { return static_cast<uint32_t>(Bits >> 32) & 0xFFFFFu; }
    uint32_t ColorCode() const { return static_cast<uint32_t>(Bits >> 52); }
};

using TGaiaCompPlate = TCompressedPlate<TPackedGaiaStar>;

// Gaia DR2 from compressed cells: "g%.2d_%.2d.cmp" in the first layout,
// "ga%.2d_%.2d.cmp" in the second, whose magnitudes above 0 read 1.2 mag
// fainter than stored.
class TGaiaCompProvider : public TCompressedCellProvider
{
public:
    // "g" or "ga", chosen by Prepare.
    std::string Layout = "ga";

    // The first layout only when one of the probe cells "g00_00", "g30_00",
    // "g19_29", "g59_29" exists and none of the "ga" ones does.
    void Prepare() override;
    int32_t Query(double ra, double dec, double field, double magBright, double magFaint,
                  std::span<TSkyItemRef> refs, int32_t lastIndex, int32_t start, int32_t maxCount) override;
    // Named "GAIA DR2" ("ga") or "GAIA_DR2" ("g") with or without Full.
    bool GetItem(int32_t index, TSkyItem& item, bool full) override;

    // The magnitude in millimag a record stands for in the current layout.
    int32_t MagnitudeOf(const TPackedGaiaStar& star) const;
};

} // namespace ov
