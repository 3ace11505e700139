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

// Every byte, TT included: (a (256 - W) + b W) shr 8 for W in 0..256. The
// two paths give the same bytes.
uint32_t BlendPixelScalar(uint32_t a, uint32_t b, int32_t w);
uint32_t BlendPixelSse(uint32_t a, uint32_t b, int32_t w);

// Blends Count source pixels into the target row by the coverage the keep
// row leaves them: 255 - Keep div 256 (keep 0 lets the source nearly replace
// the target, 65280 and above leaves the target as it is).
void BlendRowCoverage(int32_t count, uint32_t* target, const uint32_t* source, const uint16_t* keep,
                      bool sse);

} // namespace ov
