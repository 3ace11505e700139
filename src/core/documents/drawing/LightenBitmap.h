#pragma once

#include <cstdint>

namespace ov {

namespace vcl {
class TBitmap;
}

// How far the dark skin brings pictures drawn for the light one towards
// white: a quarter of the way keeps their shading readable on dark faces.
inline constexpr int32_t kDarkSkinLighten = 64;

// Every channel of a 32-bit bitmap moves Amount / 255 of its distance
// towards white (0 keeps the picture, 255 makes it white); other pixel
// formats are left alone.
void LightenBitmap(vcl::TBitmap& bitmap, int32_t amount = kDarkSkinLighten);

} // namespace ov
