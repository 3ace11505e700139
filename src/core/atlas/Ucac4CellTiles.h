#pragma once

#include "atlas/PlateCacheQuery.h"
#include "atlas/TCompactUcac4Item.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace ov {

// A compressed UCAC4 cell's records grouped by tiles of RA and Dec, built
// when the cell is loaded: a query of a small field reads only the tiles its
// box crosses instead of every record of the cell's 12 by 3 degrees. The
// tiles are kept band by band of Dec, each band strip by strip of RA, so
// the tiles of one band that a box crosses are one run of records. Within a
// tile the records keep their file order; Positions gives each one's
// position in the file.
class TUcac4CellTiles
{
public:
    // A strip holds the RA offsets with the same bits above the low 13 (8192
    // units, under 0.095 degree): the 20-bit offsets make 128 strips. A band
    // holds the Dec offsets with the same bits above the low 12 (4096 units,
    // under 0.048 degree): the 18-bit offsets make 64 bands.
    static constexpr int32_t kStripShift = 13;
    static constexpr int32_t kStripCount = 128;
    static constexpr int32_t kBandShift = 12;
    static constexpr int32_t kBandCount = 64;
    // The arrays hold this many entries (zero) past the last record, so a
    // scan may read whole groups of eight records at the end of any run.
    static constexpr int32_t kPadding = 8;

    // The records in tile order, each field in its own array of 32-bit
    // values, as a scan of eight at a time loads them: the RA offsets, the
    // Dec offsets with the magnitudes in bits 24-31, and each record's
    // position in the file.
    std::vector<uint32_t> RAOffsets;
    std::vector<uint32_t> DecMagnitudes;
    std::vector<int32_t> Positions;

    // A record's Dec offset and magnitude as DecMagnitudes holds them.
    static uint32_t DecMagnitude(const TCompactUcac4Item& r)
    {
        return r.DecOffset() | static_cast<uint32_t>(r.Magnitude()) << 24;
    }

    // Groups Records (of one cell, in file order) by tile.
    void Build(std::span<const TCompactUcac4Item> records);

    // A run of records [First, Last).
    struct TSpan
    {
        int32_t First = 0;
        int32_t Last = 0;
    };
    // The runs of the tiles holding every record whose RA offset the window
    // and Dec offset the range contain: one run per band, stored into
    // Spans. Answers how many; none for an empty window or range.
    int32_t RecordsOf(const TUnitRange& raWindow, const TUnitRange& decRange,
                      std::span<TSpan, kBandCount> spans) const;

private:
    static constexpr int32_t kTileCount = kStripCount * kBandCount;
    std::array<int32_t, kTileCount + 1> starts_{};
};

} // namespace ov
