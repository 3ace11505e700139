#pragma once

#include "atlas/PlateCacheQuery.h"
#include "atlas/TCompactUcac4Item.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace ov {

// A compressed UCAC4 cell's records grouped by strips of RA, built when the
// cell is loaded: a query of a small field reads only the strips its box
// crosses instead of every record of the cell's 12 degrees. Within a strip
// the records keep their file order; Positions gives each one's position in
// the file.
class TUcac4CellStrips
{
public:
    // A strip holds the RA offsets with the same bits above the low 11 (2048
    // units, under 0.024 degree): the 20-bit offsets make 512 strips.
    static constexpr int32_t kStripShift = 11;
    static constexpr int32_t kStripCount = 512;

    std::vector<TCompactUcac4Item> Records;
    std::vector<int32_t> Positions;

    // Groups Records (of one cell, in file order) by strip.
    void Build(std::span<const TCompactUcac4Item> records);

    // The records of the strips [First, Last) of a window of RA offsets: the
    // strips holding every offset the window contains. Empty for an empty
    // window.
    struct TSpan
    {
        int32_t First = 0;
        int32_t Last = 0;
    };
    TSpan RecordsOf(const TUnitRange& raWindow) const;

private:
    std::array<int32_t, kStripCount + 1> starts_{};
};

} // namespace ov
