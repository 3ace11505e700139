#pragma once

#include <array>
#include <cstdint>

namespace ov {

// Linear light: 8-bit gamma-encoded channels become 12-bit linear
// intensities (0..4095) through Lin, and come back through Enc, so that
// overlapping dots, anti-aliased edges and star images keep their brightness.
// Amounts and opacities there are fixed-point numbers in 1/4096.
struct TGammaTables
{
    // Round((i / 255)^2.2 * 4095).
    std::array<uint16_t, 256> Lin;
    // Round((i / 4095)^(1 / 2.2) * 255).
    std::array<uint8_t, 4096> Enc;
};

// The tables computed afresh.
TGammaTables BuildGammaTables();
// The process's tables, built once on first use (from any thread) and
// read-only afterwards.
const TGammaTables& GammaTables();

// Adds the colour's light at Amount / 4096 (clamped to 1..4096, nothing at 0
// or below) to the pixel: a channel whose sum reaches 4095 becomes 255. The
// pixel becomes opaque.
void AddLightPixel(uint32_t& pixel, uint32_t color, int32_t amount);
// Blends the colour over the pixel with Amount / 4096 in linear light
// (clamped to 1..4096, nothing below 1). The pixel becomes opaque.
void BlendLightPixel(uint32_t& pixel, uint32_t color, int32_t amount);

// The colour moved toward its grey: Tint 128 leaves it, 0 gives the grey.
uint32_t DesaturateColor(uint32_t color, int32_t tint);
// The colour moved away from its grey: Tint 128 leaves it, 255 pushes the
// weaker channels toward 0.
uint32_t SaturateColor(uint32_t color, int32_t tint);

// The colour of a star of colour index Ci: 26 steps of 1/11 from -0.3 (blue
// white) through white to orange, the ends held.
uint32_t StarColorOfIndex(double ci);

} // namespace ov
