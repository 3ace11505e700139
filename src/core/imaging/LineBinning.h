#pragma once

#include <cstdint>

namespace ov {

class TAImage;

// The longest band the median can take (a side is at most 30000).
inline constexpr int32_t kLineBinMaxBand = 31000;

// Line binning, as for extracting a spectrum or a profile: every row
// (Direction 0, "X") keeps only its columns S .. E, each set to the mean or
// the median of those columns; or every column (Direction 1, "Y") keeps only
// its rows S .. E. Everything else becomes 0, mixed through the selection
// mask when the image has one. The planes of a large colour image run at
// once, one thread each. A band longer than kLineBinMaxBand values (it
// reaches far beyond the plane) changes nothing.
void BinFilter(TAImage& image, int32_t s, int32_t e, int32_t direction, bool median);

} // namespace ov
