#pragma once

namespace ov {

class TAImage;

// Corrections between neighbouring rows, in place on every plane.

// Deinterlacing: the odd rows (1, 3, 5 ...) are mapped onto the brightness
// scale of the even rows, taking their 30 % and 95 % levels onto the even
// rows' ones. The levels come from min(10000, pixel count) pixel pairs drawn
// with a fixed seed, so the result repeats exactly. An image of one row is
// left alone.
void BalanceOddRows(TAImage& image);

// Every row but the last becomes the mean of itself and the row after it
// (that row's values from before); an image of one row is unchanged.
void AverageRowPairs(TAImage& image);

} // namespace ov
