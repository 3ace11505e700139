#include "atlas/Ucac4CellTiles.h"

#include <algorithm>

namespace ov {

namespace ucac4_cell_tiles {

int32_t TileOf(const TCompactUcac4Item& r)
{
    return static_cast<int32_t>(r.DecOffset() >> TUcac4CellTiles::kBandShift) * TUcac4CellTiles::kStripCount +
           static_cast<int32_t>(r.RAOffset() >> TUcac4CellTiles::kStripShift);
}

// The bins of 2^Shift values, of Count from 0 on, holding the values of
// Range that lie among them: [First, Last], or false when none do.
bool BinsOf(const TUnitRange& range, int32_t shift, int32_t count, int32_t& first, int32_t& last)
{
    // A range holds the signed values Lo .. Lo + Span (an empty one only
    // INT32_MIN, which no bin holds).
    const int64_t lastValue = (int64_t{count} << shift) - 1;
    const int64_t lo = static_cast<int32_t>(range.Lo());
    const int64_t hi = lo + range.Span();
    if (hi < 0 || lo > lastValue) return false;
    first = static_cast<int32_t>(std::max<int64_t>(lo, 0) >> shift);
    last = static_cast<int32_t>(std::min(hi, lastValue) >> shift);
    return true;
}

} // namespace ucac4_cell_tiles

void TUcac4CellTiles::Build(std::span<const TCompactUcac4Item> records)
{
    using ucac4_cell_tiles::TileOf;
    // A counting sort: the tiles' sizes, their starts, then each record in
    // file order to the next place of its tile.
    starts_.fill(0);
    for (const TCompactUcac4Item& r : records)
        ++starts_[static_cast<size_t>(TileOf(r) + 1)];
    for (int32_t t = 0; t < kTileCount; ++t)
        starts_[static_cast<size_t>(t + 1)] += starts_[static_cast<size_t>(t)];
    std::vector<int32_t> next(starts_.begin(), starts_.end() - 1);
    RAOffsets.assign(records.size() + kPadding, 0);
    DecMagnitudes.assign(records.size() + kPadding, 0);
    Positions.assign(records.size() + kPadding, 0);
    for (size_t i = 0; i < records.size(); ++i) {
        const auto place = static_cast<size_t>(next[static_cast<size_t>(TileOf(records[i]))]++);
        RAOffsets[place] = records[i].RAOffset();
        DecMagnitudes[place] = DecMagnitude(records[i]);
        Positions[place] = static_cast<int32_t>(i);
    }
}

int32_t TUcac4CellTiles::RecordsOf(const TUnitRange& raWindow, const TUnitRange& decRange,
                                   std::span<TSpan, kBandCount> spans) const
{
    int32_t strip0 = 0, strip1 = 0, band0 = 0, band1 = 0;
    if (!ucac4_cell_tiles::BinsOf(raWindow, kStripShift, kStripCount, strip0, strip1) ||
        !ucac4_cell_tiles::BinsOf(decRange, kBandShift, kBandCount, band0, band1))
        return 0;
    int32_t n = 0;
    for (int32_t band = band0; band <= band1; ++band) {
        const size_t row = static_cast<size_t>(band * kStripCount);
        spans[static_cast<size_t>(n++)] = {starts_[row + static_cast<size_t>(strip0)],
                                           starts_[row + static_cast<size_t>(strip1) + 1]};
    }
    return n;
}

} // namespace ov
