#pragma once

#include "atlas/CompressedCells.h"
#include "atlas/TCompactUcac4Item.h"
#include "atlas/Ucac4CellTiles.h"

#include <cstdint>
#include <span>
#include <vector>

namespace ov {

// A loaded cell and its records by tiles of RA and Dec, which its queries
// read.
class TUcac4CompPlate : public TCompressedPlate<TCompactUcac4Item>
{
public:
    TUcac4CellTiles Tiles;

    // Called once Records are loaded.
    void IndexRecords() { Tiles.Build(Records); }
};

// UCAC4 from compressed cells "z%.2d_%.2d.cmp", in the catalogue folder or
// its "Compressed" folder. One magnitude, no proper motions.
class TUcac4CompProvider : public TCompressedCellProvider
{
public:
    int32_t Query(double ra, double dec, double field, double magBright, double magFaint,
                  std::span<TSkyItemRef> refs, int32_t lastIndex, int32_t start, int32_t maxCount) override;
    // Named "UCAC4 [compressed]" with or without Full.
    bool GetItem(int32_t index, TSkyItem& item, bool full) override;

private:
    // Writes the item numbers of Plate's records inside the box (Dec -+
    // Field about Dec) in file order; AVX2 and BMI say which of the
    // processor's instructions the scan may use.
    void ScanCell(const TUcac4CompPlate& plate, int32_t base, const TPlateQueryBox& box, double dec,
                  double field, bool avx2, bool bmi, TRefWriter& w);

    // The records of a plate that pass, one bit each by file position.
    std::vector<uint64_t> passing_;
};

} // namespace ov
