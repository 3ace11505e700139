#pragma once

#include <cstdint>

// The tile transforms of FFTTile.cpp in eight AVX2 lanes (FFTTileAvx2.cpp),
// for processors that have AVX2; each takes the 64 x 66 plane's pixels. They
// give the same values as the other builds.
namespace ov::tiles {

void ColumnsForwardAvx2(float* p);
void ColumnsInverseAvx2(float* p);
// Frequency rows 0 .. 31 (the last one is left to the caller).
void RowsAvx2(float* p, bool forward);
void MultiplyAvx2(float* p, const float* kernel);

} // namespace ov::tiles
