#pragma once

#include <cstdint>

namespace ov {

// Blends of a 2 x 2 block of $TTRRGGBB pixels, every byte (TT included)
// interpolated across each pair with Wx, then between the pairs with Wy
// (weights 0..255 towards the second pixel of a pair and towards the upper
// pair). The 7-bit path may lose one unit per byte in each step.

// Weights halved to 7 bits: ((128 - w') p0 + w' p1) shr 7, two bytes per
// 32-bit multiply.
uint32_t BilinearPixel128(uint32_t lower0, uint32_t lower1, uint32_t upper0, uint32_t upper1, int32_t wx,
                          int32_t wy);
// 8-bit weights in 16-bit SSE lanes: ((256 - w) p0 + w p1) shr 8.
uint32_t BilinearPixelSse(uint32_t lower0, uint32_t lower1, uint32_t upper0, uint32_t upper1, int32_t wx,
                          int32_t wy);

} // namespace ov
