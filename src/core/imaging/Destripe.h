#pragma once

#include <cstdint>

namespace ov {

class TAImage;
class TBWImage;

// Destriping: every row (X) or column (Y) is shifted so that its background
// matches the mean background of all rows (columns). A line's background is
// the median of its pixels below the 98 % level hi in a reference band of
// columns (rows); the shift applies fully up to the 90 % level lo and fades
// out towards hi, so stars and bright objects are not moved; pixels at or
// above hi stay and results at or below 0 become 0. A plane whose lo reaches
// hi (a constant plane) is left alone, and so is a line without a level.

// Every plane; the band First .. Last of columns (clamped into the plane).
// A band of one index stands for the outer thirds of the row (up to
// round(0.333 n) and from round(0.666 n) on), and so does 0 .. the last
// column.
void DestripeXFilter(TAImage& image, int32_t first, int32_t last);
// The same with rows and columns exchanged.
void DestripeYFilter(TAImage& image, int32_t first, int32_t last);

// The level of every row (column) into Levels (Height, or Width, values):
// the median of its band pixels below Hi; for a band (not the thirds) with
// no such pixel the band's middle pixel; kNoStripeLevel for thirds without
// one. Rows (columns) are spread over ThreadCount threads.
void DestripeXFilterCalcBW(const TBWImage& plane, float hi, float* levels, int32_t first, int32_t last);
void DestripeYFilterCalcBW(const TBWImage& plane, float hi, float* levels, int32_t first, int32_t last);

// A line that has no level (NaN).
extern const float kNoStripeLevel;

} // namespace ov
