#include "atlas/Ucac4CellStrips.h"

#include <algorithm>

namespace ov {

void TUcac4CellStrips::Build(std::span<const TCompactUcac4Item> records)
{
    // A counting sort: the strips' sizes, their starts, then each record in
    // file order to the next place of its strip.
    starts_.fill(0);
    for (const TCompactUcac4Item& r : records)
        ++starts_[(r.RAOffset() >> kStripShift) + 1];
    for (int32_t s = 0; s < kStripCount; ++s)
        starts_[static_cast<size_t>(s + 1)] += starts_[static_cast<size_t>(s)];
    std::array<int32_t, kStripCount> next;
    std::copy_n(starts_.begin(), kStripCount, next.begin());
    Records.resize(records.size());
    Positions.resize(records.size());
    for (size_t i = 0; i < records.size(); ++i) {
        const int32_t place = next[records[i].RAOffset() >> kStripShift]++;
        Records[static_cast<size_t>(place)] = records[i];
        Positions[static_cast<size_t>(place)] = static_cast<int32_t>(i);
    }
}

TUcac4CellStrips::TSpan TUcac4CellStrips::RecordsOf(const TUnitRange& raWindow) const
{
    // The window holds the signed values Lo .. Lo + Span (an empty one only
    // INT32_MIN); the offsets are 0 .. 2^20 - 1.
    constexpr int64_t kLastOffset = (int64_t{kStripCount} << kStripShift) - 1;
    if (raWindow.Span() > kLastOffset) return {0, starts_[kStripCount]};
    const int64_t lo = static_cast<int32_t>(raWindow.Lo());
    const int64_t hi = lo + raWindow.Span();
    if (hi < 0 || lo > kLastOffset) return {};
    const int64_t first = std::max<int64_t>(lo, 0) >> kStripShift;
    const int64_t last = std::min(hi, kLastOffset) >> kStripShift;
    return {starts_[static_cast<size_t>(first)], starts_[static_cast<size_t>(last + 1)]};
}

} // namespace ov
