#pragma once

#include <cstdint>

namespace ov {

// The AVX2 blocks of BgrRowToPlanes, for processors with AVX2 alone
// (platform::CPUHasAVX2): whole blocks of 16 pixels while 18 pixels remain
// (the last block reads four bytes past its own); the number of pixels done.
// Differences between the samples of a pixel are gathered into Spread.
// Streamed stores need targets aligned to 32 bytes and are complete on
// return.
int32_t BgrBlocksAvx2(const uint8_t* bgr, int32_t n, float* blue, float* green, float* red, bool stream,
                      bool& spread);

} // namespace ov
